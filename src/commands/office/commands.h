// The office engines of the Word preview: detection, the two file commands and the render to PDF.
#pragma once

#include "shell/feature.h"

namespace orvanta::office {

extern const Feature feature;

}  // namespace orvanta::office
