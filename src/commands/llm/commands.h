// The commands of the language-model service and of the account.
#pragma once

#include "shell/feature.h"

namespace orvanta::llm {

extern const Feature feature;

}  // namespace orvanta::llm
