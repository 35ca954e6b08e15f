#include <gtest/gtest.h>

#include "config/import_errors.h"

namespace ksw {
namespace {

TEST(ImportErrorMessage, FirstGroupInTheFixedOrderPicksTheMessage) {
    EXPECT_EQ(importErrorMessage(import_group::System),
              "There is a invalid system function setting in the configuration file !\n"
              "Please check all system function settings , renew it , and retry again !");
    // snmp (0x00800000) is checked before QoS (0x200) although its bit is higher.
    EXPECT_EQ(importErrorMessage(import_group::Qos | import_group::Snmp),
              "There is a invalid snmp function setting in the configuration file !\n"
              "Please check all snmp function settings , renew it , and retry again !");
    EXPECT_NE(importErrorMessage(import_group::Bandwidth)->find("bandwith management function"), std::string::npos);
    // Bits without a message of their own fail silently, unless another bit has one.
    for (uint32_t silent : {import_group::UserPassword, 0x100u, import_group::ModelName, import_group::FileHeader})
        EXPECT_FALSE(importErrorMessage(silent).has_value()) << silent;
    EXPECT_NE(importErrorMessage(import_group::UserPassword | import_group::Mirror)->find("mirror"), std::string::npos);
}

}  // namespace
}  // namespace ksw
