// Placeholder until the command is built; it says so and fails.
#include <ostream>

#include "cli/Command.h"

namespace wp1::cli {
namespace {

class ExtractCommand final : public Command {
public:
    std::string_view Name() const override { return "extract"; }
    std::string_view Summary() const override { return "(not available yet)"; }
    void Help(std::ostream& out) const override { out << "wp1conv extract: not available yet\n"; }
    int Run(const std::vector<std::string>&, std::ostream&, std::ostream& err) override {
        err << "wp1conv extract: not available yet\n";
        return kExitUsage;
    }
};

}  // namespace

std::unique_ptr<Command> MakeExtractCommand() { return std::make_unique<ExtractCommand>(); }

}  // namespace wp1::cli
