#pragma once
/// Null, booleans, numbers and dates.
#include <cstdint>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace data {

class IVCNull : public IVCType
{
public:
    using IVCType::IVCType;
};

class IVCBool : public IVCType
{
public:
    using IVCType::IVCType;
    virtual bool BoolValue() const = 0;
};

/// A number with its views; numbers of every kind compare by value (Int 3 equals Double 3.0).
class IVCNumber : public IVCType
{
public:
    using IVCType::IVCType;
    virtual int32_t IntValue() const = 0;
    virtual uint32_t UintValue() const = 0;
    virtual int64_t Int64Value() const = 0;
    virtual uint64_t Uint64Value() const = 0;
    virtual double DoubleValue() const = 0;
    virtual bool IsSigned() const = 0;
    virtual bool IsUnsigned() const = 0;
    virtual bool IsFloat() const = 0;
    virtual bool Is64Bit() const = 0;
    /// Number equality: floats compare as doubles (two NaNs are equal), else signed sides as 64-bit
    /// signed values, else unsigned ones.
    bool Equals(const IVCType* other) const override;
};

/// The null value; one static object (TheNil).
class Nil final : public IVCNull
{
public:
    explicit Nil(StaticTag tag) : IVCNull(tag) {}
    void Describe(IVCStringAppender& appender) const override;
};
Nil* TheNil();

/// Exactly two static objects, true and false.
class Bool final : public IVCBool
{
public:
    Bool(StaticTag tag, bool value) : IVCBool(tag), value_(value) {}
    bool BoolValue() const override { return value_; }
    void Describe(IVCStringAppender& appender) const override;

private:
    bool value_;
};
/// The static true or false.
Bool* MakeBool(bool flag);

class Int final : public IVCNumber
{
public:
    explicit Int(int64_t value) : value_(value) {}
    Int(StaticTag tag, int64_t value) : IVCNumber(tag), value_(value) {}
    uint32_t Hash() const override;
    void Describe(IVCStringAppender& appender) const override;
    int32_t IntValue() const override { return static_cast<int32_t>(value_); }
    uint32_t UintValue() const override { return static_cast<uint32_t>(value_); }
    int64_t Int64Value() const override { return value_; }
    uint64_t Uint64Value() const override { return static_cast<uint64_t>(value_); }
    double DoubleValue() const override { return static_cast<double>(value_); }
    bool IsSigned() const override { return true; }
    bool IsUnsigned() const override { return false; }
    bool IsFloat() const override { return false; }
    bool Is64Bit() const override { return value_ < INT32_MIN || value_ > INT32_MAX; }

private:
    int64_t value_;
};

class Uint final : public IVCNumber
{
public:
    explicit Uint(uint64_t value) : value_(value) {}
    Uint(StaticTag tag, uint64_t value) : IVCNumber(tag), value_(value) {}
    uint32_t Hash() const override;
    void Describe(IVCStringAppender& appender) const override;
    int32_t IntValue() const override { return static_cast<int32_t>(value_); }
    uint32_t UintValue() const override { return static_cast<uint32_t>(value_); }
    int64_t Int64Value() const override { return static_cast<int64_t>(value_); }
    uint64_t Uint64Value() const override { return value_; }
    double DoubleValue() const override { return static_cast<double>(value_); }
    bool IsSigned() const override { return false; }
    bool IsUnsigned() const override { return true; }
    bool IsFloat() const override { return false; }
    bool Is64Bit() const override { return (value_ >> 32) != 0; }

private:
    uint64_t value_;
};

class Double final : public IVCNumber
{
public:
    explicit Double(double value) : value_(value) {}
    uint32_t Hash() const override;
    void Describe(IVCStringAppender& appender) const override;
    /// Truncated toward zero (saturating outside the range).
    int32_t IntValue() const override;
    uint32_t UintValue() const override;
    int64_t Int64Value() const override;
    uint64_t Uint64Value() const override;
    double DoubleValue() const override { return value_; }
    bool IsSigned() const override { return false; }
    bool IsUnsigned() const override { return false; }
    bool IsFloat() const override { return true; }
    bool Is64Bit() const override { return true; }

private:
    double value_;
};

// Number factories: owned results (static constants -1 to 9 and 0 to 9 are shared); "Auto" forms are
// autoreleased.
IVCNumber* MakeInt(int32_t value);
IVCNumber* MakeInt64(int64_t value);
IVCNumber* AutoInt64(int64_t value);
IVCNumber* MakeUint64(uint64_t value);
/// 0.0 (either sign) answers the static Int 0.
IVCNumber* MakeDouble(double value);
IVCNumber* AutoDouble(double value);

} // namespace data

namespace util {

class IVCDate : public IVCType
{
public:
    using IVCType::IVCType;
    /// Seconds since 1970-01-01 00:00 UTC.
    virtual double Seconds() const = 0;
    /// Seconds × 1000 rounded half away from zero.
    virtual int64_t Milliseconds() const = 0;
};

class Date final : public IVCDate
{
public:
    explicit Date(double seconds) : seconds_(seconds) {}
    /// A date from a count of milliseconds, which it keeps: Milliseconds answers it exactly, also where
    /// the seconds (a double) cannot hold every millisecond (beyond 2^53).
    explicit Date(int64_t milliseconds)
        : seconds_(static_cast<double>(milliseconds) / 1000.0), milliseconds_(milliseconds), exact_(true)
    {
    }
    bool Equals(const IVCType* other) const override;
    uint32_t Hash() const override;
    /// The local time in the 24-character form "Thu Jan  1 00:00:00 1970".
    void Describe(data::IVCStringAppender& appender) const override;
    double Seconds() const override { return seconds_; }
    int64_t Milliseconds() const override;

private:
    double seconds_;
    int64_t milliseconds_ = 0;
    bool exact_ = false;
};

/// A new date (owned).
Date* MakeDate(double seconds);
/// A new date from milliseconds, kept exactly (owned).
Date* MakeDateFromMilliseconds(int64_t milliseconds);

} // namespace util
} // namespace rozozerezeda
