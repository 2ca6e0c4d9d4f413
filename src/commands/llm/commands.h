// The commands of the language-model service and of the account.
#pragma once

namespace orvanta {
class CommandTable;
}

namespace orvanta::llm {

void register_commands(CommandTable& table);

}  // namespace orvanta::llm
