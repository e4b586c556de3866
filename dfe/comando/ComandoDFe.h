#pragma once
// korvane-dfe: one query cycle of the DF-e distribution for unattended runs.

#include <functional>
#include <string>
#include <vector>

namespace dfe {

// Runs the command with the arguments after the program's name; `ambiente`
// looks a variable up. Prints one line (stdout; stderr on error) and returns
// 0 when the service was queried and all went well, 1 when no query was due
// (waiting time, another workstation querying), 2 on any error.
int ComandoDFe(const std::vector<std::string>& argumentos, const std::function<const char*(const char*)>& ambiente);

}  // namespace dfe
