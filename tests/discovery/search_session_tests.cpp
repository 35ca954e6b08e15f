#include <gtest/gtest.h>

#include "discovery/search_session.h"

namespace ksw {
namespace {

TEST(SearchSession, StartsFromAnEmptyTable) {
    DeviceTable table;
    table.append(DeviceRecord{});
    NoPathPinner pinner;
    SearchSession session(table, {}, pinner);
    EXPECT_TRUE(table.empty());  // a new search forgets the previous results at once
    EXPECT_EQ(session.statusText(), "Total Count = 0, timeout = 0sec\n");
    EXPECT_FALSE(session.running());
    EXPECT_FALSE(session.tick());
}

}  // namespace
}  // namespace ksw
