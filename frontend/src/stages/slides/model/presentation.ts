// The deck as one HTML file that presents itself anywhere: every slide inline, its fonts and pictures embedded, and a
// small script of ours that moves between slides. The file's policy lets only that script run, so nothing that the
// slides carry can.

import { drawableSvg, slideSize } from "./documents";

const escapeText = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const STYLE = `html,body{margin:0;height:100%;background:#0b0d12;overflow:hidden}
.slide{position:absolute;inset:0;display:none;align-items:center;justify-content:center}
.slide.shown{display:flex}
.slide svg{background:#fff;box-shadow:0 8px 40px rgba(0,0,0,.5)}
.count{position:fixed;right:16px;bottom:10px;font:12px sans-serif;color:#9aa3b2}`;

const SCRIPT = `(()=>{const s=[...document.querySelectorAll(".slide")],c=document.querySelector(".count");let i=0;
const fit=()=>{for(const e of s){const g=e.firstElementChild,w=+e.dataset.w,h=+e.dataset.h,k=Math.min(innerWidth/w,innerHeight/h);g.style.width=w*k+"px";g.style.height=h*k+"px"}};
const show=n=>{i=Math.max(0,Math.min(s.length-1,n));s.forEach((e,j)=>e.classList.toggle("shown",j===i));c.textContent=i+1+" / "+s.length};
addEventListener("keydown",e=>{const k=e.key;if(k==="ArrowRight"||k==="ArrowDown"||k==="PageDown"||k===" ")show(i+1);else if(k==="ArrowLeft"||k==="ArrowUp"||k==="PageUp")show(i-1);else if(k==="Home")show(0);else if(k==="End")show(s.length-1);else return;e.preventDefault()});
addEventListener("click",()=>show(i+1));addEventListener("resize",fit);fit();show(0)})();`;

async function scriptHash(script: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(script));
  return `'sha256-${btoa(String.fromCharCode(...new Uint8Array(digest)))}'`;
}

export interface PresentedSlide {
  markup: string;
}

export async function presentationHtml(title: string, slides: PresentedSlide[], fontCss: string): Promise<string> {
  const policy = `default-src 'none'; style-src 'unsafe-inline'; font-src data:; img-src data:; script-src ${await scriptHash(SCRIPT)}`;
  const sections = slides.map(({ markup }) => {
    const { width, height } = slideSize(markup);
    return `<section class="slide" data-w="${width}" data-h="${height}">${drawableSvg(markup)}</section>`;
  });
  return [
    '<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${policy}">`,
    '<meta name="viewport" content="width=device-width,initial-scale=1">',
    `<title>${escapeText(title)}</title><style>${fontCss}\n${STYLE}</style></head><body>`,
    ...sections,
    `<div class="count"></div><script>${SCRIPT}</script></body></html>`,
  ].join("\n");
}
