// Ids of a slot pool: a removed thing's id never matches again, not even once
// its slot holds something new, and a null or foreign id matches nothing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/slot_pool.h"

namespace sky::test {
namespace {

using ThingId = Id<struct ThingTag>;
using Pool = SlotPool<ThingId, int>;

std::vector<int> live_values(const Pool& pool) {
  std::vector<int> out;
  for (int v : pool.live()) out.push_back(v);
  return out;
}

TEST(SlotPool, RemovedIdsNeverMatchAgainWhenTheirSlotIsReused) {
  Pool pool;
  const ThingId a = pool.add(), b = pool.add(), c = pool.add();
  *pool.get(a) = 1, *pool.get(b) = 2, *pool.get(c) = 3;
  pool.remove(b);
  EXPECT_EQ(pool.get(b), nullptr) << "a removed id reads empty";
  pool.remove(b);  // again: nothing
  EXPECT_EQ(pool.live_count(), 2u);
  EXPECT_EQ(live_values(pool), (std::vector<int>{1, 3})) << "the free slot is skipped";

  const ThingId d = pool.add();
  EXPECT_EQ(d.index, b.index) << "the freed slot is taken first";
  EXPECT_NE(d, b);
  EXPECT_EQ(pool.get(b), nullptr) << "the old id does not reach the new value";
  ASSERT_NE(pool.get(d), nullptr);
  *pool.get(d) = 4;
  EXPECT_EQ(pool.id_of(d.index), d);
  EXPECT_EQ(live_values(pool), (std::vector<int>{1, 4, 3})) << "index order";
  EXPECT_EQ(pool.slot_count(), 3u);
}

TEST(SlotPool, NullAndOutOfRangeIdsMatchNothing) {
  Pool pool;
  EXPECT_FALSE(ThingId{});
  EXPECT_EQ(pool.get(ThingId{}), nullptr);
  const ThingId a = pool.add();
  EXPECT_TRUE(a);
  EXPECT_EQ(pool.get(ThingId{}), nullptr) << "generation 0 is never live";
  EXPECT_EQ(pool.get(ThingId{a.index + 5, a.gen}), nullptr);
  pool.remove(ThingId{a.index + 5, a.gen});
  EXPECT_EQ(pool.live_count(), 1u);
  EXPECT_FALSE(pool.alive(a.index + 5));
}

}  // namespace
}  // namespace sky::test
