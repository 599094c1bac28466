#pragma once
#include "PMTypes.h"

#include <algorithm>
#include <vector>

/// The host's vector.
template <class T>
class K2Vector : public std::vector<T>
{
public:
    using std::vector<T>::vector;
    int32 Length() const { return static_cast<int32>(this->size()); }
    /// Index of the first element equal to v, or -1.
    int32 Location(const T& v) const
    {
        auto it = std::find(this->begin(), this->end(), v);
        return it == this->end() ? -1 : static_cast<int32>(it - this->begin());
    }
};
