// Values, byte blocks, lists and maps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <limits>
#include <vector>

#include "TestSupport.h"

using namespace roztest;

namespace {

// Hands ownership of a new object to the current pool and returns it, so it can be used inline.
template <class T> T* Auto(T* owned) { return AutoRelease(owned); }
data::IVCString* Lit(const char* text) { return data::MakeLiteral(text, static_cast<int32_t>(std::strlen(text))); }

TEST_F(PoolTest, NumberFactoriesShareTheSmallConstants)
{
    // Integers -1 to 9 come from one shared table, so two calls give the same pointer.
    EXPECT_EQ(data::MakeInt(9), data::MakeInt(9));
    EXPECT_EQ(data::MakeInt(-1), data::MakeInt64(-1));
    EXPECT_TRUE(data::MakeInt(9)->IsStatic());
    // 10 is outside the shared range, so each call makes a new object that holds only the pool's
    // reference.
    data::IVCNumber* ten = Auto(data::MakeInt(10));
    data::IVCNumber* another = Auto(data::MakeInt(10));
    EXPECT_NE(ten, another);
    EXPECT_EQ(ten->RetainCount(), 1);
    // Zero doubles, including -0.0 since it compares equal to 0.0, come back as the shared Int 0.
    EXPECT_EQ(data::MakeDouble(0.0), data::MakeInt(0));
    EXPECT_EQ(data::MakeDouble(-0.0), data::MakeInt(0));
    EXPECT_EQ(data::MakeUint64(3), data::MakeUint64(3));
    // Uint 3 and Int 3 are separate shared objects even though they compare equal.
    EXPECT_NE(static_cast<IVCType*>(data::MakeUint64(3)), static_cast<IVCType*>(data::MakeInt(3)));
    EXPECT_EQ(data::MakeBool(true), data::MakeBool(true));
    EXPECT_TRUE(data::MakeBool(true)->BoolValue());
    EXPECT_FALSE(data::MakeBool(false)->BoolValue());
}

TEST_F(PoolTest, NumberEqualityAcrossKinds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        IVCType* a;
        IVCType* b;
        bool equal;
    };
    // Worked hashes: Int 3 and Double 3.0 both hash the word 3, and Int -1 and the all-ones Uint
    // both hash the pattern -1. 2^53+1 rounds to the double 2^53 for both equality and hash, and
    // -0.0 hashes as the integer 0.
    const Case cases[] = {
        {data::MakeInt(3), Auto(data::MakeDouble(3.0)), true},
        {Auto(data::MakeDouble(nan)), Auto(data::MakeDouble(nan)), true},
        {data::MakeInt(-1), Auto(data::MakeUint64(~uint64_t{0})), true}, // 64-bit patterns
        {Auto(data::MakeUint64(~uint64_t{0})), data::MakeInt(-1), true},
        {data::MakeUint64(7), data::MakeInt(7), true},
        {Auto(data::MakeInt64((int64_t{1} << 53) + 1)), Auto(data::MakeDouble(9007199254740992.0)), true}, // rounds
        {Auto(data::MakeInt64(-(int64_t{1} << 60))), Auto(data::MakeDouble(-1152921504606846976.0)), true},
        {Auto(data::MakeDouble(-0.0)), data::MakeInt(0), true},
        {Auto(data::MakeDouble(3.5)), data::MakeInt(3), false},
        {data::MakeInt(3), Lit("3"), false},
        {data::MakeInt(1), data::MakeBool(true), false},
    };
    // Equal pairs must also hash alike, or they could not find each other as map keys.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->Equals(c.b), c.equal) << Text(AutoFormat("%@ vs %@", c.a, c.b));
        if (c.equal) {
            EXPECT_EQ(c.a->Hash(), c.b->Hash()) << Text(AutoFormat("%@ vs %@", c.a, c.b));
        }
    }
    // The sign reaches the hash, so -5 and 5 hash different words.
    EXPECT_NE(Auto(data::MakeInt64(-5))->Hash(), Auto(data::MakeInt64(5))->Hash());
}

TEST_F(PoolTest, NumberViewsAndDescriptions)
{
    data::IVCNumber* big = Auto(data::MakeInt64(int64_t{1} << 33));
    EXPECT_TRUE(big->Is64Bit());
    EXPECT_EQ(big->IntValue(), 0);
    EXPECT_FALSE(data::MakeInt(-1)->Is64Bit());
    data::IVCNumber* u = Auto(data::MakeUint64(uint64_t{1} << 32));
    EXPECT_TRUE(u->Is64Bit());
    EXPECT_TRUE(u->IsUnsigned());
    data::IVCNumber* d = Auto(data::MakeDouble(-2.75));
    // Truncation goes toward zero, so -2.75 gives -2 in both widths.
    EXPECT_EQ(d->IntValue(), -2);
    EXPECT_EQ(d->Int64Value(), -2);
    EXPECT_TRUE(d->IsFloat());
    // A Double prints with six decimals through %f.
    EXPECT_EQ(Text(AutoFormat("%@ %@ %@ %@ %@", big, u, d, data::TheNil(), data::MakeBool(false))),
              "8589934592 4294967296 -2.750000 null false");

    util::Date* date = Auto(util::MakeDate(0.0625));
    // 0.0625 s is 62.5 ms, which rounds away from zero to 63, or to -63 for the negative date.
    EXPECT_EQ(date->Milliseconds(), 63);
    EXPECT_EQ(Auto(util::MakeDate(-0.0625))->Milliseconds(), -63);
    EXPECT_TRUE(date->Equals(Auto(util::MakeDate(0.0625))));
    EXPECT_FALSE(date->Equals(data::MakeInt(0)));
    const std::string text = Text(AutoFormat("%@", date));
    // The format is a fixed 24 characters, as in Thu Jan  1 00:00:00 1970; in time zones west of
    // UTC the year is 1969.
    EXPECT_EQ(text.size(), 24u) << text;
    EXPECT_THAT(text, ::testing::MatchesRegex(
                          "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} (1969|1970)"));
}

TEST_F(PoolTest, ByteBlocks)
{
    std::vector<uint8_t> bytes(24);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // 23 bytes print in full; 24 print as the first sixteen and the last eight around " ... ".
    data::Data* short23 = Auto(data::Data::Make(bytes.data(), 23));
    data::Data* long24 = Auto(data::Data::Make(bytes.data(), 24));
    const std::string a = Text(AutoFormat("%@", short23));
    const std::string b = Text(AutoFormat("%@", long24));
    EXPECT_EQ(a.substr(a.find(" {")), " { length = 23, bytes = 0x000102030405060708090a0b0c0d0e0f10111213141516}");
    EXPECT_EQ(b.substr(b.find(" {")), " { length = 24, bytes = 0x000102030405060708090a0b0c0d0e0f ... 1011121314151617}");
    EXPECT_EQ(a.rfind("<rozozerezeda::data::Data 0x", 0), 0u);

    // Every byte counts, not only the first sixteen.
    EXPECT_NE(short23->Hash(), long24->Hash());
    EXPECT_FALSE(short23->Equals(long24));

    // A wrapper and a block finished in place compare by bytes.
    void* raw = base::Malloc::Instance()->Allocate(24);
    // The wrapper gets the buffer together with the allocator it came from.
    std::memcpy(raw, bytes.data(), 24);
    data::DataWrapper* wrapper = Auto(data::DataWrapper::Make(raw, 24, base::Malloc::Instance()));
    EXPECT_TRUE(wrapper->Equals(long24));
    EXPECT_EQ(wrapper->Hash(), long24->Hash());
    // The block starts at 8 bytes and grows to 24. Finishing is allowed only within its size: 25
    // is out of range, while 24 gives an ordinary Data.
    data::DataBlock block(8);
    std::memcpy(block.Bytes(), bytes.data(), 8);
    block.Grow(24);
    std::memcpy(block.Bytes() + 8, bytes.data() + 8, 16);
    EXPECT_EQ(Raised([&] { block.Finish(25); }), "rozozerezeda::base::VCOutOfRange: Index out of bounds 25  [0:24]");
    data::Data* finished = Auto(block.Finish(24));
    EXPECT_TRUE(finished->Equals(wrapper));
    // A negative length and a null wrapper buffer both raise before anything is built.
    EXPECT_EQ(Raised([] { data::Data::Make(nullptr, -1); }), "rozozerezeda::base::VCIllegalArgument: length < 0");
    EXPECT_EQ(Raised([] { data::DataWrapper::Make(nullptr, 0, nullptr); }), "rozozerezeda::base::VCNullPtr: ");
}

TEST_F(PoolTest, MutableListGrowth)
{
    auto* list = Auto(new data::MutableList(100));
    EXPECT_EQ(list->Capacity(), 0); // the hint reserves nothing
    list->Add(data::MakeInt(1));
    // The first Add allocates 8 slots; the ninth element doubles them to 16.
    EXPECT_EQ(list->Capacity(), 8);
    for (int i = 0; i < 8; ++i)
        list->Add(data::MakeInt(i));
    EXPECT_EQ(list->Capacity(), 16);

    auto* eight = Auto(new data::MutableList());
    std::vector<IVCType*> twenty(20, data::MakeInt(2));
    for (int i = 0; i < 8; ++i)
        eight->Add(data::MakeInt(i));
    // 8 held plus 20 added is 28, more than 16, so the capacity grows to 32.
    eight->AddObjects(20, twenty.data());
    EXPECT_EQ(eight->Capacity(), 32);
    EXPECT_EQ(eight->Count(), 28);
}

TEST_F(PoolTest, MutableListOperations)
{
    std::atomic<int> destroyed{0};
    auto* list = Auto(new data::MutableList());
    list->Add(Lit("a"))->Add(Lit("c"));
    list->InsertAt(1, Lit("b"));
    list->InsertAt(3, Lit("d")); // the count itself appends
    // Index 5 is beyond the count of 4; the bounds [0:5] include the append position.
    EXPECT_EQ(Raised([&] { list->InsertAt(5, Lit("x")); }), "rozozerezeda::base::VCOutOfRange: Index out of bounds 5  [0:5]");
    EXPECT_EQ(Raised([&] { list->InsertAt(0, nullptr); }), "rozozerezeda::base::VCNullPtr: ");
    IVCType* withNull[] = {Lit("e"), nullptr};
    // A batch with any null element is refused as a whole.
    EXPECT_EQ(Raised([&] { list->AddObjects(2, withNull); }), "rozozerezeda::base::VCNullPtr: ");
    EXPECT_EQ(list->Count(), 4); // nothing added
    // IndexOf matches by Equals, so a UTF-16 string finds the literal c at index 2.
    EXPECT_EQ(list->IndexOf(Auto(data::MakeString(u"c")), 0, 4), 2);
    EXPECT_TRUE(list->Contains(Lit("d")));

    // After ReplaceAt and Release the list holds the Probe's only reference, so RemoveAt destroys
    // it.
    auto* probe = new Probe(&destroyed);
    list->ReplaceAt(0, probe);
    Release(probe);
    list->RemoveAt(0, 1);
    EXPECT_EQ(destroyed.load(), 1);
    // From b c d, growing to 5 pads with the shared Nil, and shrinking to 2 leaves b c.
    list->SetCount(5);
    EXPECT_EQ(list->ObjectAt(4), data::TheNil());
    list->SetCount(2);
    EXPECT_EQ(Text(AutoFormat("%@ %@", list->ObjectAt(0), list->ObjectAt(1))), "b c");

    // Copy gives an immutable List that equals the mutable one both ways and has the same hash.
    Ref<data::List> frozen(list->Copy());
    EXPECT_TRUE(frozen->Equals(list));
    EXPECT_TRUE(list->Equals(frozen));
    EXPECT_EQ(frozen->Hash(), list->Hash());
    EXPECT_TRUE(frozen->ContainsAll(list));
    const std::string text = Text(AutoFormat("%@", frozen.Get()));
    EXPECT_EQ(text.substr(text.find(" {")), " { count = 2, values = (\r\n\t0 : b\r\n\t1 : c\r\n) }");

    data::IVCIterator* it = frozen->NewIterator();
    EXPECT_EQ(it->Next(), Lit("b"));
    EXPECT_EQ(it->Next(), Lit("c"));
    EXPECT_FALSE(it->HasNext());
    // Next past the end raises instead of returning null.
    EXPECT_EQ(Raised([&] { it->Next(); }), "rozozerezeda::base::VCIllegalState: current_ == limit_");
    EXPECT_EQ(Raised([&] { frozen->ObjectAt(2); }), "rozozerezeda::base::VCOutOfRange: Index out of bounds 2  [0:2]");
    IVCType* out[2];
    // Start 1 with count 2 ends at index 3, past the count of 2.
    EXPECT_EQ(Raised([&] { frozen->GetObjects(out, 1, 2); }), "rozozerezeda::base::VCOutOfRange: Index out of bounds 3  [0:2]");
    EXPECT_EQ(Raised([] { data::List::Make({Lit("a"), nullptr}); }), "rozozerezeda::base::VCNullPtr: ");
}

/// The buckets of the keys, in the table's iteration order.
std::vector<std::string> IterationOrder(const data::IVCMap* map)
{
    std::vector<std::string> keys;
    // Walks every entry; after the walk, one more Next must raise.
    data::IVCMap::Iterator* it = map->NewEntryIterator();
    while (it->HasNext()) {
        IVCType* key;
        IVCType* value;
        it->Next(&key, &value);
        keys.push_back(Text(AutoFormat("%@", key)));
    }
    EXPECT_EQ(Raised([&] { it->Next(nullptr, nullptr); }), "rozozerezeda::base::VCIllegalState: Iterator at end");
    return keys;
}

TEST_F(PoolTest, MapGrowthAndClampedHints)
{
    auto* map = Auto(new data::MutableMap(0));
    // An empty map starts with 8 buckets and a threshold of three quarters of them, 6.
    EXPECT_EQ(map->Table().BucketCount(), 8);
    EXPECT_EQ(map->Table().Threshold(), 6);
    for (int i = 0; i < 6; ++i)
        map->Put(Auto(data::MakeInt(100 + i)), data::TheNil());
    EXPECT_EQ(map->Table().BucketCount(), 8);
    // The seventh key passes the threshold, doubling the table to 16 buckets with a threshold of
    // 12.
    map->Put(Auto(data::MakeInt(200)), data::TheNil());
    EXPECT_EQ(map->Table().BucketCount(), 16);
    EXPECT_EQ(map->Table().Threshold(), 12);
    // A hint of 100 exceeds 128*0.75 = 96, so the table gets 256 buckets; a hint of INT32_MAX is
    // clamped to 8192.
    EXPECT_EQ(Auto(new data::MutableMap(100))->Table().BucketCount(), 256);
    // A hint announced from outside never drives the allocation.
    EXPECT_EQ(Auto(new data::MutableMap(INT32_MAX))->Table().BucketCount(), 8192);
    // Negative hints raise.
    EXPECT_EQ(Raised([] { data::MutableMap bad(-1); }), "rozozerezeda::base::VCIllegalArgument: size < 0");
}

TEST_F(PoolTest, MapIterationFollowsTheBuckets)
{
    auto* map = Auto(new data::MutableMap(0));
    std::vector<std::string> keys = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota"};
    for (const std::string& k : keys)
        map->Put(data::AutoStringUTF8(k), Lit("v"));
    const uint32_t mask = static_cast<uint32_t>(map->Table().BucketCount() - 1);
    // The same keys put into a table of the same history give the same walk.
    std::vector<std::string> expected;
    {
        // A bare HashMap fed the same keys in the same order gives the reference walk, bucket by
        // bucket down each chain.
        impl::HashMap table(0);
        for (const std::string& k : keys)
            table.Put(data::AutoStringUTF8(k), Lit("v"));
        for (int32_t i = 0; i < table.BucketCount(); ++i)
            for (impl::HashMap::Entry* e = table.Bucket(i); e; e = e->next)
                expected.push_back(Text(static_cast<data::IVCString*>(e->key)));
    }
    EXPECT_EQ(IterationOrder(map), expected);
    // The order is bucket order: entries of lower buckets come first.
    std::vector<uint32_t> indexes;
    for (const std::string& k : IterationOrder(map))
        indexes.push_back(impl::HashMap::BucketIndex(data::AutoStringUTF8(k)->Hash(), mask));
    // Bucket indexes never decrease along the walk.
    EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
}

TEST_F(PoolTest, MapOperationsAndFrozenKeys)
{
    auto* map = Auto(new data::MutableMap());
    // The test changes this key after the Put; the map's stored key does not follow the change.
    data::MutableString* key = data::MutableCopy(Lit("name"));
    map->Put(key, Lit("first"));
    key->AppendString(Lit("-changed")); // the stored key stays as it was
    EXPECT_EQ(map->Get(Lit("name")), Lit("first"));
    // The changed text is not a key.
    EXPECT_EQ(map->Get(key), nullptr);

    // AddIfAbsent leaves an existing key's value alone, while Put with an equal key of another
    // string class replaces it.
    map->AddIfAbsent(Lit("name"), Lit("second"));
    EXPECT_EQ(map->Get(Lit("name")), Lit("first"));
    map->Put(data::AutoString(u"name"), Lit("third"));
    EXPECT_EQ(map->Get(Lit("name")), Lit("third"));
    // ReplaceIfPresent adds nothing for a missing key, so the count stays 1.
    map->ReplaceIfPresent(Lit("missing"), Lit("x"));
    EXPECT_EQ(map->Count(), 1);
    map->Put(data::MakeInt(1), data::MakeBool(true));
    EXPECT_TRUE(map->ContainsValue(Lit("third")));
    EXPECT_EQ(Raised([&] { map->Put(nullptr, Lit("x")); }), "rozozerezeda::base::VCNullPtr: ");

    Ref<data::Map> frozen(map->Copy());
    EXPECT_TRUE(frozen->Equals(map));
    EXPECT_TRUE(map->Equals(frozen));
    EXPECT_EQ(frozen->Hash(), map->Hash());
    // Changing the mutable map leaves the copy as it was, so the two no longer compare equal.
    map->Put(data::MakeInt(1), data::MakeBool(false));
    EXPECT_FALSE(frozen->Equals(map));
    map->Remove(data::AutoDouble(1.0)); // number keys meet across kinds
    EXPECT_EQ(map->Count(), 1);
    map->Clear();
    EXPECT_EQ(map->Count(), 0);

    IVCType* keys[] = {Lit("a"), Lit("a"), Lit("b")};
    IVCType* values[] = {data::MakeInt(1), data::MakeInt(2), data::MakeInt(3)};
    // Duplicate keys collapse: three pairs give two entries.
    Ref<data::Map> made(data::Map::Make(keys, values, 3));
    EXPECT_EQ(made->Count(), 2);
    EXPECT_EQ(made->Get(Lit("a")), data::MakeInt(1)); // the first of two equal keys wins
    // The pairs end at the first null, and nothing after it is used.
    Ref<data::Map> pairs(data::Map::MakeFromPairs({Lit("k"), Lit("v"), nullptr, Lit("ignored")}));
    EXPECT_EQ(pairs->Count(), 1);
    const std::string text = Text(AutoFormat("%@", pairs.Get()));
    EXPECT_EQ(text.substr(text.find(" {")), " { count = 1, pairs = (\r\n\tk = v\r\n) }");
    // A null value array raises.
    EXPECT_EQ(Raised([&] { data::Map::Make(keys, nullptr, 1); }), "rozozerezeda::base::VCNullPtr: ");
}

/// The longest bucket chain of a map.
int32_t LongestChain(const data::MutableMap* map)
{
    int32_t longest = 0;
    for (int32_t i = 0; i < map->Table().BucketCount(); ++i) {
        int32_t length = 0;
        for (impl::HashMap::Entry* e = map->Table().Bucket(i); e; e = e->next)
            ++length;
        longest = std::max(longest, length);
    }
    return longest;
}

// Keys a peer would pick to make every key fall into one chain: equal-length lists, equal-count maps,
// long texts that differ only in the middle, blocks that differ only after 16 bytes, integers and dates
// that differ only above 32 bits, negated integers.
TEST_F(PoolTest, CraftedKeysSpreadOverTheBuckets)
{
    // Each kind makes 20000 distinct keys shaped to share hash input, and no bucket chain may
    // exceed 16 entries.
    constexpr int32_t kKeys = 20000;
    struct Kind
    {
        const char* what;
        IVCType* (*make)(int32_t i);
    };
    const Kind kinds[] = {
        {"lists", [](int32_t i) -> IVCType* {
             // Two-element lists holding i/100 and i%100.
             return Auto(data::List::Make({Auto(data::MakeInt64(i / 100)), Auto(data::MakeInt64(i % 100))}));
         }},
        {"maps", [](int32_t i) -> IVCType* {
             return Auto(data::Map::MakeFromPairs({Lit("k"), Auto(data::MakeInt64(i)), nullptr}));
         }},
        {"texts", [](int32_t i) -> IVCType* {
             return data::AutoStringUTF8("prefix__" + std::to_string(1000000 + i) + "__suffix");
         }},
        {"blocks", [](int32_t i) -> IVCType* {
             uint8_t bytes[24] = {};
             // The first 16 bytes stay zero, and only bytes 16 to 19 vary.
             std::memcpy(bytes + 16, &i, sizeof i);
             return Auto(data::Data::Make(bytes, 24));
         }},
        {"high integers", [](int32_t i) -> IVCType* { return Auto(data::MakeInt64((int64_t{i} << 32) | 5)); }},
        {"signs", [](int32_t i) -> IVCType* { return Auto(data::MakeInt64(i % 2 ? -(i / 2) - 1 : i / 2)); }},
        {"dates", [](int32_t i) -> IVCType* { return Auto(util::MakeDate(static_cast<double>(int64_t{i} << 32))); }},
    };
    for (const Kind& kind : kinds) {
        // Each kind gets its own pool, so one kind's keys are freed before the next kind starts.
        base::PoolScope pool;
        auto* map = Auto(new data::MutableMap());
        for (int32_t i = 0; i < kKeys; ++i)
            map->Put(kind.make(i), data::TheNil());
        EXPECT_EQ(map->Count(), kKeys) << kind.what;
        EXPECT_LE(LongestChain(map), 16) << kind.what;
        // A rebuilt key equal to a stored one still finds its entry.
        EXPECT_EQ(map->Get(kind.make(kKeys / 2)), data::TheNil()) << kind.what;
    }
}

// Integers beyond 2^53 hash as the double they round to (that double equals each of them), so lists of
// integers near 2^62 share one hash by the million. A map holds at most kMaxSameHash keys of one hash and
// refuses the next, so that no add or lookup compares more keys than that; equality is kept.
TEST_F(PoolTest, KeysThatShareOneHashAreBounded)
{
    // Doubles near 2^62 are 1024 apart, so kBase+i rounds to 2^62 for every i below 512. That
    // makes key(0,0) and key(300,200) share a hash while remaining different lists.
    constexpr int64_t kBase = int64_t{1} << 62;
    constexpr int32_t kLimit = impl::HashMap::kMaxSameHash;
    auto pair = [](IVCType* a, IVCType* b) -> IVCType* { return Auto(data::List::Make({a, b})); };
    auto key = [&](int64_t i, int64_t j) {
        return pair(Auto(data::MakeInt64(kBase + i)), Auto(data::MakeInt64(kBase + j)));
    };
    ASSERT_EQ(key(0, 0)->Hash(), key(300, 200)->Hash());
    ASSERT_FALSE(key(0, 0)->Equals(key(300, 200)));

    auto* map = Auto(new data::MutableMap());
    for (int32_t i = 0; i < kLimit; ++i)
        map->Put(key(i, 7), Auto(data::MakeInt64(i)));
    map->Put(key(3, 7), data::TheNil()); // an equal key replaces, it does not count
    EXPECT_EQ(map->Count(), kLimit);
    EXPECT_EQ(map->Get(key(3, 7)), data::TheNil());
    // A list of Double 2^62 and kBase+7 equals each stored key(i,7), because every first element
    // rounds to 2^62, so the lookup finds an entry.
    EXPECT_NE(map->Get(pair(Auto(data::MakeDouble(static_cast<double>(kBase))), Auto(data::MakeInt64(kBase + 7)))),
              nullptr);
    // The next distinct key with that hash is refused, and the message gives the bound as 32.
    EXPECT_EQ(Raised([&] { map->Put(key(kLimit, 7), data::TheNil()); }),
              "rozozerezeda::base::VCHostileInput: More than 32 map keys with one hash");
    // A fresh map accepts the same key: the bound counts keys within one map.
    EXPECT_EQ(Raised([&] { Auto(new data::MutableMap())->AddIfAbsent(key(0, 0), data::TheNil()); }), "(nothing raised)");
    EXPECT_EQ(map->Count(), kLimit);
    // The refused key was not stored, and the count is unchanged.
    EXPECT_EQ(map->Get(key(kLimit, 7)), nullptr);

    // Any class of keys with one hash: the comparisons a lookup makes stay within the bound.
    struct Colliding : IVCType
    {
        Colliding(int32_t id, int32_t* compared) : id(id), compared(compared) {}
        // Every instance hashes to 42 and counts its Equals calls.
        uint32_t Hash() const override { return 42; }
        bool Equals(const IVCType* other) const override
        {
            ++*compared;
            const auto* c = dynamic_cast<const Colliding*>(other);
            return c && c->id == id;
        }
        int32_t id;
        int32_t* compared;
    };
    int32_t compared = 0;
    auto* same = Auto(new data::MutableMap());
    int32_t added = 0;
    // Keys are added until Put raises, and no single Put may compare more than kLimit keys.
    for (; added < 1000; ++added) {
        Ref<Colliding> k(new Colliding(added, &compared));
        compared = 0;
        if (Raised([&] { same->Put(k, data::TheNil()); }) != "(nothing raised)")
            break;
        EXPECT_LE(compared, kLimit);
    }
    EXPECT_EQ(added, kLimit);
    Ref<Colliding> probe(new Colliding(-1, &compared));
    compared = 0;
    EXPECT_EQ(same->Get(probe), nullptr);
    // A miss compares against each of the kLimit stored keys exactly once.
    EXPECT_EQ(compared, kLimit);
}

} // namespace
