// The account and model settings, and the keys of the stock photo services.

import { useEffect, useState } from "react";
import { errorText } from "@/lib/errors";
import { getMediaSettings, saveMediaSettings, type MediaSettings } from "@/native/media";
import {
  getCatalog,
  getProfile,
  type AccountProfile,
  type AccountUser,
  type LlmConfig,
  type ModelCatalog,
} from "@/native/models";
import { Banner, Button, Dialog, Disclosure, reportError, Spinner, Tabs, toast } from "@/ui";
import { announceMediaSettings } from "../state/mediaSettings";
import {
  isSignedIn,
  loadModelConfig,
  saveModelChoice,
  useModels,
  usesLocalGateway,
  type ModelChoice,
} from "../state/models";
import { closeDialog } from "../state/navigation";
import { BUILT_IN_CATALOG, choiceIn } from "./account";
import { AccountCard } from "./AccountCard";
import { ModelPicker } from "./ModelPicker";
import { SignInForm } from "./SignInForm";
import { NO_STOCK_KEY_EDITS, StockPhotoKeys, stockKeysInput } from "./StockPhotoKeys";

type SettingsTab = "models" | "media";

const TABS = [
  { value: "models", label: "账号与模型" },
  { value: "media", label: "摄影图库（可选）" },
] as const;

/** What the account service says, fetched when the dialog opens. The dialog can be used while it is on its way. */
function useAccountService() {
  const [syncing, setSyncing] = useState(true);
  const [catalog, setCatalog] = useState(BUILT_IN_CATALOG);
  const [user, setUser] = useState<AccountUser | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [media, setMedia] = useState<MediaSettings | null>(null);

  function takeProfile(profile: AccountProfile) {
    setUser(profile.user);
    setCatalog(profile.catalog);
    setProblem(null);
  }

  useEffect(() => {
    async function sync() {
      const [config] = await Promise.all([
        loadModelConfig(),
        getCatalog().then(setCatalog, () => {}),
        getMediaSettings().then(setMedia, () => {}),
      ]);
      if (isSignedIn(config)) await getProfile().then(takeProfile, (error) => setProblem(errorText(error)));
      setSyncing(false);
    }
    void sync();
  }, []);

  return { syncing, catalog, user, problem, takeProfile, media, setMedia };
}

function LocalGateway({ address, silent }: { address: string; silent: boolean }) {
  return silent ? (
    <Banner tone="warning">未能从本机模型服务 {address} 取得模型列表。请确认它已启动，再重新打开此窗口。</Banner>
  ) : (
    <Banner>正在使用本机模型服务 {address}，无需账号。</Banner>
  );
}

interface ModelsTabProps {
  config: LlmConfig | null;
  syncing: boolean;
  catalog: ModelCatalog;
  user: AccountUser | null;
  problem: string | null;
  onProfile: (profile: AccountProfile) => void;
  choice: ModelChoice;
  onChoice: (change: Partial<ModelChoice>) => void;
}

function ModelsTab({ config, syncing, catalog, user, problem, onProfile, choice, onChoice }: ModelsTabProps) {
  return (
    <>
      {config && isSignedIn(config) ? (
        <>
          <AccountCard config={config} user={user} connected={!problem} onRefreshed={onProfile} />
          {problem && <Banner tone="warning">{problem}</Banner>}
        </>
      ) : config && usesLocalGateway(config) ? (
        <>
          <LocalGateway address={config.base_url} silent={!syncing && catalog === BUILT_IN_CATALOG} />
          <Disclosure title="使用 Velmora 账号（可选）" className="space-y-1">
            <SignInForm onSignedIn={onProfile} />
          </Disclosure>
        </>
      ) : (
        <SignInForm onSignedIn={onProfile} />
      )}
      <ModelPicker catalog={catalog} choice={choice} onChange={onChoice} />
    </>
  );
}

export default function SettingsDialog() {
  const config = useModels((models) => models.config);
  const { syncing, catalog, user, problem, takeProfile, media, setMedia } = useAccountService();
  const [tab, setTab] = useState<SettingsTab>("models");
  const [edits, setEdits] = useState<Partial<ModelChoice>>({});
  const [stockEdits, setStockEdits] = useState(NO_STOCK_KEY_EDITS);
  const [saving, setSaving] = useState(false);
  const choice = { ...choiceIn(config, catalog), ...edits };

  async function save() {
    setSaving(true);
    try {
      await saveModelChoice(choice);
      toast.success("模型配置已保存并即时生效");
      closeDialog();
    } catch (error) {
      reportError("保存失败", error);
      setSaving(false);
    }
  }

  async function saveStockKeys() {
    setSaving(true);
    try {
      const saved = await saveMediaSettings(stockKeysInput(media, stockEdits));
      setMedia(saved);
      setStockEdits(NO_STOCK_KEY_EDITS);
      toast.success("图库素材配置已保存");
      announceMediaSettings(saved);
    } catch (error) {
      reportError("保存失败", error);
    }
    setSaving(false);
  }

  return (
    <Dialog
      title="Velmora 账号与模型设置"
      size="lg"
      bodyClassName="flex flex-col gap-3 overflow-y-auto px-5 pb-3"
      onClose={closeDialog}
      footer={
        <>
          {syncing && (
            <span role="status" className="mr-auto flex items-center gap-2 text-xs text-faint">
              <Spinner className="size-3.5" />
              正在同步官方账户与模型目录...
            </span>
          )}
          <Button onClick={closeDialog}>取消</Button>
          {tab === "models" ? (
            <Button variant="primary" busy={saving} onClick={save}>
              保存模型设置
            </Button>
          ) : (
            <Button variant="primary" busy={saving} onClick={saveStockKeys}>
              保存图库设置
            </Button>
          )}
        </>
      }
    >
      <Tabs label="设置分类" value={tab} onChange={setTab} options={TABS} className="border-b" />
      {tab === "media" ? (
        <StockPhotoKeys settings={media} edits={stockEdits} onChange={setStockEdits} />
      ) : (
        <ModelsTab
          config={config}
          syncing={syncing}
          catalog={catalog}
          user={user}
          problem={problem}
          onProfile={takeProfile}
          choice={choice}
          onChoice={(change) => setEdits({ ...edits, ...change })}
        />
      )}
    </Dialog>
  );
}
