#pragma once
// The device commands of kswcfg:
//   info                      each selected device's details (the information view)
//   modify-ip [--new-ip A] [--netmask A] [--gateway A] [--dns1 A] [--dns2 A]
//             [--mode disable|dhcp|bootp|enable] [--yes]     one device's network settings
//   password --old P --new P  change the password of each selected switch
//   unlock                    check --password on each selected switch
//   set-default, clear-nova30 the plain service commands on each selected switch
//   set-eot-flag [--eot on|off] [--hours N]
//   web [--open]              the web console's address (opened with --open)
// Exit status: 0 success, 1 a device failed or refused, 2 usage error.

#include <ostream>

#include "cli/cli_options.h"

namespace ksw::cli {

int runInfoCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
int runModifyIpCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
int runPasswordCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
int runUnlockCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
int runSetDefaultCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
int runClearNova30Command(const CliOptions& options, std::ostream& out, std::ostream& err);
int runSetEotFlagCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
int runWebCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ksw::cli
