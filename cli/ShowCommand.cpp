// Placeholder until the command is built; it says so and fails.
#include <ostream>

#include "cli/Command.h"

namespace wp1::cli {
namespace {

class ShowCommand final : public Command {
public:
    std::string_view Name() const override { return "show"; }
    std::string_view Summary() const override { return "(not available yet)"; }
    void Help(std::ostream& out) const override { out << "wp1conv show: not available yet\n"; }
    int Run(const std::vector<std::string>&, std::ostream&, std::ostream& err) override {
        err << "wp1conv show: not available yet\n";
        return kExitUsage;
    }
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand() { return std::make_unique<ShowCommand>(); }

}  // namespace wp1::cli
