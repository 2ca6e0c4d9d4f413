// The media settings: the image gateway and the stock photo services. Keys go in and come back only masked.

import { invoke } from "./bridge";

type Service = "image" | "unsplash" | "pexels";

export interface MediaSettings extends Record<`${Service}_has_key`, boolean>, Record<`${Service}_key_masked`, string> {
  inherit_llm: boolean;
  image_base_url: string;
  image_model: string;
  image_protocol: string;
}

export interface MediaSettingsInput extends Partial<
  Record<`${Service}_api_key`, string> & Record<`clear_${Service}_key`, boolean>
> {
  inherit_llm: boolean;
  image_base_url: string;
  image_model: string;
  image_protocol: string;
}

export const getMediaSettings = () => invoke<MediaSettings>("nerith_media_get_settings");
export const saveMediaSettings = (input: MediaSettingsInput) =>
  invoke<MediaSettings>("nerith_media_save_settings", { input });
