#pragma once
#include "PMTypes.h"

#include <cstddef>
#include <vector>

/// Splitting a sequence into leading items, one repeating block and trailing items.
namespace RepeatingBlock {

/// The split of a sequence of n items: items [0, leading) lead, [leading, leading + length) is the
/// block, [trailingStart, n) trail; the repeated region [leading, trailingStart) is whole copies of the
/// block.
struct Split
{
    int32 leading;
    int32 length;
    int32 trailingStart;
};

/// Finds the block: the longest block that directly follows an equal block wins, and among blocks of one
/// length the one whose repetition ends latest; a block made of copies of a shorter block (period 2 or
/// more) is passed over. The repetition is then followed back over every earlier copy. Without a block
/// every item but the last leads and the last one repeats. A sequence of n >= 1 items is expected.
template <class T, class Equal>
Split Find(const std::vector<T>& v, Equal equal)
{
    const int32 n = static_cast<int32>(v.size());
    auto at = [&](int32 i) -> const T& { return v[static_cast<size_t>(i)]; };
    // [a, a + len) equals [b, b + len), compared from the last item backwards.
    auto same = [&](int32 a, int32 b, int32 len) {
        for (int32 i = len - 1; i >= 0; --i)
            if (!equal(at(a + i), at(b + i)))
                return false;
        return true;
    };
    for (int32 len = n / 2; len >= 1; --len) {
        for (int32 e = n - 1; e >= 2 * len - 1; --e) {
            const int32 k = e - len + 1;
            if (!same(k, k - len, len))
                continue;
            bool periodic = false;
            for (int32 m = 2; m <= len / 2 && !periodic; ++m) {
                if (len % m != 0)
                    continue;
                periodic = true;
                for (int32 c = m; c < len && periodic; c += m)
                    periodic = same(k + c, k, m);
            }
            if (periodic)
                continue;
            int32 s = k;
            while (2 * len <= s && same(s - len, s - 2 * len, len))
                s -= len;
            return Split{s - len, len, e + 1};
        }
    }
    return Split{n - 1, 1, n};
}

} // namespace RepeatingBlock
