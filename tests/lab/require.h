#pragma once
// One include for a GoogleTest file that uses the test network: the lab and its guards
// (KSW_REQUIRE_LAB, KSW_ASSERT_LAB_OK, defined in lab.h).

#include <gtest/gtest.h>

#include "lab/lab.h"
