// The asset endpoint: serves the user's own files to the page, as far as the scope allows, whole or in ranges so that
// a viewer can stream a large PDF. The address's path is the file's absolute path, escaped as one component.
#pragma once

#include "shell/scope.h"
#include "shell/web/response.h"

namespace orvanta {

WebResponse serve_scoped_file(const PathScope& scope, const WebRequest& request);

}  // namespace orvanta
