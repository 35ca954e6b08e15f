#pragma once
// The results of the device operations, in one place. Operations return small integers, never
// exceptions: 0 success, -1 failure, and the few extra codes below where the operator is told
// something more than "failed".

namespace ksw {

constexpr int kResultOk = 0;
constexpr int kResultFailed = -1;
// CMD_SET_NETWORK: the switch reset the connection instead of answering (after the pause it
// needs to take its new address). The settings were taken.
constexpr int kResultNetworkReset = 1;
// CMD_IMPORT_FILE: the switch refused a function of the file as invalid settings.
constexpr int kResultInvalidSettings = -2;
// An old-kind switch that no generation with a file format serves: nothing was sent.
constexpr int kNoFileSupport = -3;
// CMD_IMPORT_FILE: no final answer within its time-out.
constexpr int kResultTimedOut = -4;

}  // namespace ksw
