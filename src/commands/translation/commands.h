// Layout-keeping translation of a library paper's PDF into Chinese: the page's three commands, the progress event
// "library-pdf-translation-progress", and at exit the cancel of every translation with its translator.
#pragma once

#include "shell/feature.h"

namespace orvanta::translation {

extern const Feature feature;

}  // namespace orvanta::translation
