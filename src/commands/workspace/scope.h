// The one rule for the folder that a caller names as its workspace, shared by the page's workspace commands and the
// agent's tools: it must be a workspace that the user set up, or lie inside one.
#pragma once

#include "shell/app.h"

namespace orvanta::workspace {

/// `folder` in canonical form, its links resolved. Refuses with "当前未激活论文项目工作区，请先选择或创建研究项目" a
/// folder that is not the active workspace, the open project, a research project's folder, the application's own
/// workspaces or a Word session's folder, nor inside one of them; and with the research project's texts a system,
/// credential or settings folder, or one that holds the home folder.
Path check_workspace_scope(App& app, const Path& folder);

}  // namespace orvanta::workspace
