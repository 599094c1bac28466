#pragma once

#include <string>
#include <vector>

/// While it lives, a logging service on the utilities boss that keeps every line of every area and level
/// (in place of Tessaly's, which these tests do not load).
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    /// The lines of an area in order, each as its level, a blank, two blanks per indentation step and the
    /// text: "2 <Op>", "8   <Op - what failed>".
    std::vector<std::string> Lines(const std::string& area = "default") const;
    void Clear();
};
