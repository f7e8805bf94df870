#include "Cli.h"

#include <algorithm>
#include <cstring>

namespace {
std::vector<CliCommand>& Table() {
    static std::vector<CliCommand> table;
    return table;
}
}  // namespace

void CliRegistry::Add(const CliCommand& command) { Table().push_back(command); }

const CliCommand* CliRegistry::Find(const std::string& name) {
    for (const CliCommand& c : Table())
        if (name == c.name) return &c;
    return nullptr;
}

std::vector<CliCommand> CliRegistry::All() {
    std::vector<CliCommand> all = Table();
    std::sort(all.begin(), all.end(),
              [](const CliCommand& a, const CliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    return all;
}

CliArgs::CliArgs(const std::vector<std::string>& args, const std::set<std::string>& flags,
                 const std::set<std::string>& valueOptions) {
    bool onlyPositional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyPositional || a.size() < 2 || a[0] != '-') {
            positional_.push_back(a);
        } else if (a == "--") {
            onlyPositional = true;
        } else if (flags.count(a)) {
            flags_.insert(a);
        } else if (auto eq = a.find('='); eq != std::string::npos && valueOptions.count(a.substr(0, eq))) {
            values_[a.substr(0, eq)] = a.substr(eq + 1);
        } else if (valueOptions.count(a)) {
            if (i + 1 >= args.size()) throw CliUsageError{"option " + a + " needs a value"};
            values_[a] = args[++i];
        } else {
            throw CliUsageError{"unknown option " + a};
        }
    }
}

std::optional<std::string> CliArgs::Value(const std::string& option) const {
    auto it = values_.find(option);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void CliArgs::Expect(std::size_t min, std::optional<std::size_t> max) const {
    if (positional_.size() < min) throw CliUsageError{"missing arguments"};
    if (max && positional_.size() > *max) throw CliUsageError{"too many arguments"};
}
