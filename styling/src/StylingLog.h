#pragma once
#include "IQvLogging.h"

class IndentIncreaser;

/// The engine's operations in the log, in the area "default": their entry and exit lines and indentation
/// (single lines are written with LogLine).
namespace StylingLog {

/// Whether lines of the level (kQvLogTrace, kQvLogError, ...) are written.
bool IsEnabled(int32 level);

/// An operation's entry and exit lines at the trace level, with the indentation raised between them.
class Scope
{
public:
    explicit Scope(const char* name);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    /// The exit line ("</name>" followed by the text given), once; without it the destructor writes "</name>".
    void Exit(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Exit() { Exit("%s", ""); }
    /// Lowers the indentation without an exit line (a way out that writes none).
    void Leave();

private:
    const char* fName;
    bool fEnabled;
    bool fExited = false;
    IndentIncreaser* fIndent = nullptr;
};

/// Raises the indentation while it lives, when trace lines are written.
class Indent
{
public:
    Indent();
    ~Indent();
    Indent(const Indent&) = delete;
    Indent& operator=(const Indent&) = delete;

private:
    IndentIncreaser* fIndent = nullptr;
};

} // namespace StylingLog
