// Whether changes are tracked, and in whose name. Tracking is on by default: a thesis is revised, not overwritten.

import { create } from "zustand";

export const useReview = create(() => ({ tracking: true, author: "Velmora Zelmar" }));
