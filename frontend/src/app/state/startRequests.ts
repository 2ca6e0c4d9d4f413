// What the first frame waits for from the core, asked for before the rest of the page's code runs: the page's entry
// imports this first, so that the answers come back while that code is still being set up.

import { listResearchProjects } from "@/native/projects";

export const projectsAtStart = listResearchProjects();
