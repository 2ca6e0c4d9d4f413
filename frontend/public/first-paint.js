// Applies the stored theme before the first paint. It is a file of its own because the page's security policy allows
// no inline script, and a classic script because modules run too late.
{
  let theme = null;
  try {
    theme = localStorage.getItem("theme");
  } catch {
    // Unreadable storage leaves the light default.
  }
  const dark = theme === "dark" || (theme === "system" && matchMedia("(prefers-color-scheme: dark)").matches);
  document.documentElement.classList.add(dark ? "dark" : "light");
}
