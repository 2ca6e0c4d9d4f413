// The slide workshop of one folder: the conversation with the slide agent, the deck that it writes there, the user's
// pins, the engine's findings and the deliverables. The deck is read again whenever the agent has touched the folder,
// so pages show up while they are being written.

import { createContext, use } from "react";
import { createStore, useStore } from "zustand";
import { Conversation } from "@/agent/conversation";
import { usePapers } from "@/app/state/papers";
import { onSlideProgress, type SlideProgress } from "@/app/state/slideProgress";
import type { SlidePaperProject } from "@/app/state/slideProjects";
import { base64OfBytes } from "@/lib/dataUrl";
import { debounce } from "@/lib/debounce";
import { errorText } from "@/lib/errors";
import { onMediaSettingsUpdated } from "@/app/state/mediaSettings";
import { onAgentEvent } from "@/native/agent";
import type { AgentEvent } from "@/native/agentRecords";
import type { ModelTier } from "@/native/chat";
import { deletePath, getFileTree, type FileNode } from "@/native/files";
import { getMediaSettings, type MediaSettings } from "@/native/media";
import type { ResearchProject } from "@/native/projects";
import { readPickedFile } from "@/native/plugins";
import {
  buildFiguresSheet,
  exportPdf,
  exportPptx,
  importTemplate,
  removeDeckFiles,
  renderSlides,
  type RenderedDeck,
} from "@/native/slides";
import { storedPptImageModel } from "@/storage/preferences";
import { readWorkspaceDataUrl, readWorkspaceFile, writeWorkspaceBinary, writeWorkspaceFile } from "@/native/workspace";
import {
  deckPages,
  DECK_FILE,
  hiddenSlides,
  NOTES_FILE,
  notesByPage,
  stemOf,
  SVG_FOLDER,
  type SlidePage,
} from "./deck";
import { slidePage } from "./documents";
import { slideFonts } from "./fonts";
import { DECK_FOLDERS, type DeckFolder } from "./files";
import { HISTORY_FOLDER, snapshotName, snapshotsOf, type Snapshot } from "./history";
import { saveMaterial, type Material } from "./materials";
import { inlinePictures, picturePaths } from "./pictures";
import { revisionRequest, type Pin } from "./pins";
import { presentationHtml } from "./presentation";
import { generationRequest, slideTurnContext } from "./prompts";

const REFRESH_MS = 200;
const DECKS_FOLDER = "ppt-decks";
const MEGABYTE = 1024 * 1024;

export interface Finding {
  errors: string[];
  warnings: string[];
  brokenImages: string[];
}

export interface Deliverables {
  pptx?: string;
  pdf?: string;
  html?: string;
}

interface SlideWorkshopState {
  pages: SlidePage[];
  /** The preview page of each slide by its path, fonts and pictures inline. */
  documents: Record<string, string>;
  selected: number;
  pins: Pin[];
  findings: Record<string, Finding>;
  quality: RenderedDeck["quality"] | null;
  summary: string | null;
  /** The engine's last word while it works. */
  progress: string | null;
  busy: "render" | "pptx" | "pdf" | "html" | null;
  deliverables: Deliverables;
  presenting: boolean;
  modelTier: ModelTier;
  /** Library papers the deck is about. */
  paperIds: string[];
  /** By paper id, the online material fetched for it. */
  materials: Record<string, Material>;
  /** The deck's folders that hold files, in their fixed order. */
  files: DeckFolder[];
  /** The image model that the agent is asked to draw with; empty leaves it to the media settings. */
  imageModel: string;
  /** Null until read, and when it cannot be. */
  media: MediaSettings | null;
  snapshots: Snapshot[];
  /** The deck shown, relative to the workspace: "." for its root, or a folder of ppt-decks/. */
  deckDir: string;
  decks: string[];
  error: string | null;
}

export class SlideWorkshop {
  readonly store = createStore<SlideWorkshopState>(() => ({
    pages: [],
    documents: {},
    selected: 0,
    pins: [],
    findings: {},
    quality: null,
    summary: null,
    progress: null,
    busy: null,
    deliverables: {},
    presenting: false,
    modelTier: "pro",
    paperIds: [],
    materials: {},
    files: [],
    imageModel: storedPptImageModel.read(),
    media: null,
    snapshots: [],
    deckDir: ".",
    decks: ["."],
    error: null,
  }));
  readonly conversation: Conversation;
  readonly refreshSoon = debounce(() => this.refresh(), REFRESH_MS);
  private latestRefresh = 0;
  private readonly markups = new Map<string, string>();
  /** Whether the user chose the deck; until then the first one with pages is shown. */
  private picked = false;

  constructor(
    readonly project: ResearchProject,
    readonly paper: SlidePaperProject | null,
  ) {
    this.conversation = new Conversation(paper ? { ...project, workspaceDir: paper.workspace_dir } : project, {
      kind: "ppt",
      sessionName: (number) => `${project.name} · 学术 PPT${number > 1 ? ` #${number}` : ""}`,
      compactedNotice: "已压缩当前会话上下文，释放窗口空间",
      modelTier: () => this.store.getState().modelTier,
      prepareTurn: () => this.prepareTurn(),
      researchTools: false,
      uploadLimits: { fileBytes: 32 * MEGABYTE, imageBytes: 16 * MEGABYTE },
    });
    void onAgentEvent((event) => this.touchesDeck(event) && this.refreshSoon());
    onSlideProgress((progress) => this.follow(progress));
    getMediaSettings().then(
      (media) => this.store.setState({ media }),
      () => {},
    );
    onMediaSettingsUpdated((media) => this.store.setState({ media }));
    this.conversation.store.subscribe((now, before) => {
      if (now.workspaceDir !== before.workspaceDir) void this.refresh();
    });
  }

  get dir() {
    return this.conversation.workspaceDir;
  }

  get deckDir() {
    return this.state().deckDir;
  }

  /** A deck-relative path as the workspace sees it. */
  inDeck(path: string) {
    return this.deckDir === "." ? path : `${this.deckDir}/${path}`;
  }

  showDeck(deckDir: string) {
    this.picked = true;
    this.markups.clear();
    this.store.setState({ deckDir, pages: [], documents: {}, selected: 0, pins: [], findings: {}, quality: null });
    void this.refresh();
  }

  private state() {
    return this.store.getState();
  }

  async refresh() {
    if (!this.dir) return;
    const refresh = ++this.latestRefresh;
    try {
      await this.findDecks();
      const pages = await this.readPages();
      if (refresh !== this.latestRefresh) return;
      const selected = Math.min(this.state().selected, Math.max(0, pages.length - 1));
      const [snapshots, files] = await Promise.all([
        this.folderEntries(HISTORY_FOLDER, "directory").then(snapshotsOf),
        this.deckFiles(),
      ]);
      if (refresh !== this.latestRefresh) return;
      this.store.setState({ pages, selected, snapshots, files, error: null });
      await this.prepareDocuments(pages);
    } catch (error) {
      if (refresh === this.latestRefresh) this.store.setState({ error: errorText(error) });
    }
  }

  /** The workspace's root and the folders of ppt-decks/; the first that has pages is shown until the user picks. */
  private async findDecks() {
    const named = await this.workspaceEntries(DECKS_FOLDER, "directory");
    const decks = [".", ...named.sort().map((name) => `${DECKS_FOLDER}/${name}`)];
    const { deckDir, pages } = this.state();
    this.store.setState({ decks });
    if (decks.includes(deckDir) && (this.picked || deckDir !== "." || pages.length > 0 || named.length === 0)) return;
    for (const deck of decks) {
      const inDeck = deck === "." ? SVG_FOLDER : `${deck}/${SVG_FOLDER}`;
      if ((await this.workspaceEntries(inDeck)).some((name) => name.endsWith(".svg"))) {
        if (deck !== deckDir) {
          this.markups.clear();
          this.store.setState({ deckDir: deck, documents: {} });
        }
        return;
      }
    }
  }

  /** The names of a deck folder's files or folders; none when it is not there. */
  private folderEntries(folder: string, type: "file" | "directory" = "file"): Promise<string[]> {
    return this.workspaceEntries(this.inDeck(folder), type);
  }

  /** Each folder of the deck that holds files, with every file below it. */
  private async deckFiles(): Promise<DeckFolder[]> {
    const listed = await Promise.all(
      DECK_FOLDERS.map(async (folder) => {
        const nodes = await getFileTree(`${this.dir}/${this.inDeck(folder)}`).catch(() => []);
        return { folder, files: filePaths(nodes).map((path) => `${folder}/${path}`) };
      }),
    );
    return listed.filter(({ files }) => files.length > 0);
  }

  private workspaceEntries(folder: string, type: "file" | "directory" = "file"): Promise<string[]> {
    return getFileTree(`${this.dir}/${folder}`).then(
      (nodes) => nodes.filter((node) => node.type === type).map(({ name }) => name),
      () => [],
    );
  }

  private async readPages(): Promise<SlidePage[]> {
    const names = await this.folderEntries(SVG_FOLDER);
    const optional = (path: string) => readWorkspaceFile(this.dir, this.inDeck(path)).catch(() => "");
    const [deck, notes] = await Promise.all([optional(DECK_FILE), optional(NOTES_FILE)]);
    const paths = deckPages(names, hiddenSlides(deck));
    const markups = await Promise.all(paths.map((path) => optional(path)));
    const pageNotes = notesByPage(notes, paths.map(stemOf));
    return paths.map((path, index) => ({
      path,
      stem: stemOf(path),
      number: index + 1,
      markup: markups[index]!,
      notes: pageNotes[index]!,
    }));
  }

  /** Only pages whose markup changed are made again. */
  private async prepareDocuments(pages: SlidePage[]) {
    const changed = pages.filter(({ path, markup }) => this.markups.get(path) !== markup);
    const made = await Promise.all(
      changed.map(async ({ path, markup }) => [
        path,
        slidePage(await this.withPictures(path, markup), await slideFonts.css(markup)),
      ]),
    );
    for (const { path, markup } of changed) this.markups.set(path, markup);
    if (made.length > 0)
      this.store.setState(({ documents }) => ({ documents: { ...documents, ...Object.fromEntries(made) } }));
  }

  private async withPictures(path: string, markup: string): Promise<string> {
    const urls = new Map<string, string>();
    await Promise.all(
      picturePaths(markup, path).map(async (picture) => {
        const url = await readWorkspaceDataUrl(this.dir, this.inDeck(picture)).catch(() => null);
        if (url) urls.set(picture, url);
      }),
    );
    return inlinePictures(markup, path, urls);
  }

  select(index: number) {
    const { pages } = this.state();
    if (pages.length > 0) this.store.setState({ selected: Math.max(0, Math.min(pages.length - 1, index)) });
  }

  // Pins

  addPin(pin: Omit<Pin, "id" | "comment">) {
    const id = `pin-${Date.now().toString(36)}-${this.state().pins.length}`;
    this.store.setState(({ pins }) => ({ pins: [...pins, { ...pin, id, comment: "" }] }));
    return id;
  }

  editPin(id: string, comment: string) {
    this.store.setState(({ pins }) => ({ pins: pins.map((pin) => (pin.id === id ? { ...pin, comment } : pin)) }));
  }

  removePin(id: string) {
    this.store.setState(({ pins }) => ({ pins: pins.filter((pin) => pin.id !== id) }));
  }

  /** The pins with a wish become one request to the agent; they are cleared once it has taken it. */
  async sendPins() {
    const pins = this.state().pins.filter(({ comment }) => comment.trim());
    if (pins.length === 0) return false;
    await this.snapshot("批注修改前");
    const sent = await this.conversation.send(revisionRequest(pins));
    if (sent) this.store.setState(({ pins: all }) => ({ pins: all.filter((pin) => !pins.includes(pin)) }));
    return sent;
  }

  // Generation

  /** Opens the agent and asks it for the deck of the paper project. */
  async generate() {
    await this.conversation.open(true);
    if (!this.paper) return;
    await this.conversation.send(generationRequest(this.paper));
  }

  /** Also saves the online material of each paper that is new to the deck, one paper after another. */
  async addPapers(paperIds: string[]) {
    const { paperIds: before } = this.state();
    const added = paperIds.filter((id) => !before.includes(id));
    this.store.setState({ paperIds: [...before, ...added] });
    for (const id of added) await this.fetchMaterial(id);
  }

  async fetchMaterial(paperId: string) {
    const paper = usePapers.getState().papers.find(({ id }) => id === paperId);
    const set = (material: Material) =>
      this.store.setState(({ materials }) => ({ materials: { ...materials, [paperId]: material } }));
    if (!paper) return set({ state: "none" });
    set({ state: "loading" });
    set(await saveMaterial(await this.workspaceReady(), paper, this.state().paperIds.indexOf(paperId)));
  }

  /** Papers can arrive with the stage's first showing, before the conversation has settled on its folder. */
  private workspaceReady(): Promise<string> {
    if (this.dir) return Promise.resolve(this.dir);
    return new Promise((resolve) => {
      const stop = this.conversation.store.subscribe(({ workspaceDir }) => {
        if (!workspaceDir) return;
        stop();
        resolve(workspaceDir);
      });
    });
  }

  setImageModel(imageModel: string) {
    storedPptImageModel.write(imageModel.trim());
    this.store.setState({ imageModel });
  }

  // History

  /** Copies every page, drafts and hidden ones too, and the notes. */
  async snapshot(reason: string) {
    const folder = `${HISTORY_FOLDER}/${snapshotName(new Date(), reason)}`;
    const files = [
      ...(await this.folderEntries(SVG_FOLDER)).map((name) => `${SVG_FOLDER}/${name}`),
      NOTES_FILE,
      DECK_FILE,
    ];
    await this.copy(files, "", `${folder}/`);
    await this.refresh();
  }

  /** Copies the files that exist of `paths` from below one prefix to below another. */
  private async copy(paths: string[], from: string, to: string) {
    await Promise.all(
      paths.map(async (path) => {
        const text = await readWorkspaceFile(this.dir, this.inDeck(from + path)).catch(() => null);
        if (text !== null) await writeWorkspaceFile(this.dir, this.inDeck(to + path), text);
      }),
    );
  }

  /** Puts a snapshot's pages back, after a snapshot of what is there now; pages it did not have go. */
  async restore({ name }: Snapshot) {
    await this.snapshot("恢复前");
    const folder = `${HISTORY_FOLDER}/${name}`;
    const kept = await this.folderEntries(`${folder}/${SVG_FOLDER}`);
    const gone = (await this.folderEntries(SVG_FOLDER)).filter((page) => !kept.includes(page));
    await Promise.all(gone.map((page) => deletePath(`${this.dir}/${this.inDeck(`${SVG_FOLDER}/${page}`)}`)));
    const files = [...kept.map((page) => `${SVG_FOLDER}/${page}`), NOTES_FILE, DECK_FILE];
    await this.copy(files, `${folder}/`, "");
    await this.refresh();
  }

  /** Removes a page's file; the agent's other pages keep their names. */
  removePage(path: string) {
    return this.removeFiles([path]);
  }

  /** Only files of the slide, notes and preview folders can go; the engine says which were there. */
  async removeFiles(paths: string[]) {
    const answer = await removeDeckFiles(this.dir, this.deckDir, paths);
    for (const path of answer.removed) this.markups.delete(path);
    this.store.setState(({ pins }) => ({ pins: pins.filter((pin) => !answer.removed.includes(pin.path)) }));
    await this.refresh();
    return answer;
  }

  private async prepareTurn() {
    const { paperIds, pages, materials, imageModel, media } = this.state();
    const papers = usePapers.getState().papers.filter(({ id }) => paperIds.includes(id));
    const pictures = new Set(pages.flatMap(({ path, markup }) => picturePaths(markup, path)));
    const sheet = pictures.size >= 2 ? await buildFiguresSheet(this.dir, this.deckDir) : null;
    const turnContext = slideTurnContext({
      paper: this.paper,
      papers,
      materials,
      figures: sheet,
      deckDir: this.deckDir,
      imageModel: imageModel.trim(),
      media,
    });
    return { agentId: "zelmar-ppt" as const, turnContext };
  }

  // Engine

  /** Renders and checks the deck; each page's findings show on it. */
  check() {
    return this.working("render", async () => {
      const deck = await renderSlides(this.dir, this.deckDir);
      const findings = Object.fromEntries(
        deck.rendered.map((slide) => [this.deckPath(slide.source_path), findingOf(slide)]),
      );
      this.store.setState({ findings, quality: deck.quality, summary: deck.summary });
      return deck;
    });
  }

  exportPowerPoint() {
    return this.working("pptx", async () =>
      this.delivered("pptx", (await exportPptx(this.dir, this.deckDir)).output_path),
    );
  }

  /** One page a slide, drawn by the engine from the pages with their fonts, beside the PowerPoint file. */
  exportPdf() {
    return this.working("pdf", async () =>
      this.delivered("pdf", (await exportPdf(this.dir, this.deckDir)).output_path),
    );
  }

  /** Copies a picked .pptx into the deck's templates/ folder and has the engine take its layouts and colours. */
  async importTemplate(pickedPath: string) {
    const name = pickedPath.replace(/\\/g, "/").split("/").pop()!;
    const relPath = this.inDeck(`templates/${name}`);
    await writeWorkspaceBinary(this.dir, relPath, base64OfBytes(await readPickedFile(pickedPath)));
    await importTemplate(this.dir, this.deckDir, relPath);
    await this.refresh();
    return relPath;
  }

  /** One HTML file that presents the deck with no network and no font files beside it. */
  exportPresentation() {
    return this.working("html", async () => {
      const pages = await Promise.all(
        this.state().pages.map(async ({ path, markup }) => ({ markup: await this.withPictures(path, markup) })),
      );
      const fontCss = await slideFonts.css(pages.map(({ markup }) => markup).join("\n"));
      const path = this.inDeck(`exports/${fileStem(this.project.name)}-slides.html`);
      await writeWorkspaceFile(this.dir, path, await presentationHtml(this.project.name, pages, fontCss));
      return this.delivered("html", path);
    });
  }

  /** One check or deliverable at a time; what it wrote then shows in the file browser. */
  private async working<Result>(busy: SlideWorkshopState["busy"], work: () => Promise<Result>): Promise<Result> {
    this.store.setState({ busy, progress: null });
    try {
      return await work();
    } finally {
      this.store.setState({ busy: null });
      this.refreshSoon();
    }
  }

  private delivered(kind: keyof Deliverables, path: string) {
    this.store.setState(({ deliverables }) => ({ deliverables: { ...deliverables, [kind]: path } }));
    return path;
  }

  /** The engine may name a page from the workspace or from the deck. */
  private deckPath(path: string) {
    const plain = path.replace(/\\/g, "/");
    return this.deckDir !== "." && plain.startsWith(`${this.deckDir}/`) ? plain.slice(this.deckDir.length + 1) : plain;
  }

  private follow(progress: SlideProgress) {
    if (progress.workspaceDir !== this.dir || progress.deckDir !== this.deckDir) return;
    this.store.setState({ progress: progress.type === "completed" ? progress.summary : progress.message });
  }

  private touchesDeck({ type, properties }: AgentEvent): boolean {
    const { transcripts } = this.conversation.mirror.store.getState();
    if (type === "file.edited" || type === "file.watcher.updated") return properties.file.startsWith(`${this.dir}/`);
    if (type === "session.idle") return properties.sessionID in transcripts;
    if (type !== "message.part.updated") return false;
    return properties.part.sessionID in transcripts && properties.part.state?.status === "completed";
  }
}

const findingOf = (slide: RenderedDeck["rendered"][number]): Finding => ({
  errors: slide.ppt_master_errors,
  warnings: slide.ppt_master_warnings,
  brokenImages: slide.broken_images,
});

const filePaths = (nodes: FileNode[]): string[] =>
  nodes.flatMap((node) => (node.type === "file" ? [node.path] : filePaths(node.children ?? [])));

const fileStem = (name: string) => name.replace(/[^\p{L}\p{N}_-]+/gu, "_").slice(0, 40) || "deck";

const workshops = new Map<string, SlideWorkshop>();

/** One workshop per research project and folder, for the life of the page. */
export function slideWorkshopOf(project: ResearchProject, paper: SlidePaperProject | null): SlideWorkshop {
  const key = `${project.projectId}\n${paper?.workspace_dir ?? project.workspaceDir}`;
  let workshop = workshops.get(key);
  if (!workshop) workshops.set(key, (workshop = new SlideWorkshop(project, paper)));
  return workshop;
}

export const SlideWorkshopContext = createContext<SlideWorkshop | null>(null);

export const useSlideWorkshop = () => use(SlideWorkshopContext)!;

export function useSlideState<Value>(select: (state: SlideWorkshopState) => Value): Value {
  return useStore(useSlideWorkshop().store, select);
}
