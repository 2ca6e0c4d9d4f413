// The account and model settings.

import { useEffect, useState } from "react";
import { errorText } from "@/lib/errors";
import { getCatalog, getProfile, type AccountProfile, type AccountUser } from "@/native/models";
import { Banner, Button, Dialog, Disclosure, reportError, Spinner, toast } from "@/ui";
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

/** What the account service says, fetched when the dialog opens. The dialog can be used while it is on its way. */
function useAccountService() {
  const [syncing, setSyncing] = useState(true);
  const [catalog, setCatalog] = useState(BUILT_IN_CATALOG);
  const [user, setUser] = useState<AccountUser | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  function takeProfile(profile: AccountProfile) {
    setUser(profile.user);
    setCatalog(profile.catalog);
    setProblem(null);
  }

  useEffect(() => {
    async function sync() {
      const [config] = await Promise.all([loadModelConfig(), getCatalog().then(setCatalog, () => {})]);
      if (isSignedIn(config)) await getProfile().then(takeProfile, (error) => setProblem(errorText(error)));
      setSyncing(false);
    }
    void sync();
  }, []);

  return { syncing, catalog, user, problem, takeProfile };
}

function LocalGateway({ address, silent }: { address: string; silent: boolean }) {
  return silent ? (
    <Banner tone="warning">未能从本机模型服务 {address} 取得模型列表。请确认它已启动，再重新打开此窗口。</Banner>
  ) : (
    <Banner>正在使用本机模型服务 {address}，无需账号。</Banner>
  );
}

export default function SettingsDialog() {
  const config = useModels((models) => models.config);
  const { syncing, catalog, user, problem, takeProfile } = useAccountService();
  const [edits, setEdits] = useState<Partial<ModelChoice>>({});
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
          <Button variant="primary" busy={saving} onClick={save}>
            保存模型设置
          </Button>
        </>
      }
    >
      {config && isSignedIn(config) ? (
        <>
          <AccountCard config={config} user={user} connected={!problem} onRefreshed={takeProfile} />
          {problem && <Banner tone="warning">{problem}</Banner>}
        </>
      ) : config && usesLocalGateway(config) ? (
        <>
          <LocalGateway address={config.base_url} silent={!syncing && catalog === BUILT_IN_CATALOG} />
          <Disclosure title="使用 Velmora 账号（可选）" className="space-y-1">
            <SignInForm onSignedIn={takeProfile} />
          </Disclosure>
        </>
      ) : (
        <SignInForm onSignedIn={takeProfile} />
      )}
      <ModelPicker catalog={catalog} choice={choice} onChange={(change) => setEdits({ ...edits, ...change })} />
    </Dialog>
  );
}
