// Plays the internet's HTTPS services under their real names, behind a proxy on loopback with a certificate of its own.
//
//   const internet = await startInternet({ "api.crossref.org": (url) => ({ message: { items: [] } }) });
//   const app = await launch(t, { env: internet.env });
//
// A handler gives text, any other value to be sent as JSON, or nothing for a 404. Other hosts cannot be reached.
import { execFileSync } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer as createProxy } from "node:http";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";

function makeCertificate(folder, hosts) {
  const [key, cert] = [join(folder, "key.pem"), join(folder, "cert.pem")];
  const names = `subjectAltName=${hosts.map((host) => `DNS:${host}`).join(",")}`;
  const request = "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=stand-in";
  execFileSync("openssl", [...request.split(" "), "-addext", names, "-keyout", key, "-out", cert], { stdio: "ignore" });
  return { key, cert };
}

export async function startInternet(handlers) {
  const folder = mkdtempSync(join(tmpdir(), "orvanta-internet-"));
  const { key, cert } = makeCertificate(folder, Object.keys(handlers));
  const requests = [];
  const services = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, async (request, response) => {
    const url = new URL(request.url, `https://${request.headers.host}`);
    requests.push(url);
    const body = await handlers[url.hostname](url);
    const isText = typeof body === "string";
    response.writeHead(body === undefined ? 404 : 200, { "content-type": isText ? "text/plain" : "application/json" });
    response.end(isText ? body : JSON.stringify(body));
  });

  const tunnels = new Set();
  const proxy = createProxy().on("connect", (request, socket) => {
    tunnels.add(socket.on("error", () => {}));
    if (!(request.url.split(":")[0] in handlers)) return socket.end("HTTP/1.1 502 Bad Gateway\r\n\r\n");
    socket.write("HTTP/1.1 200 Connection established\r\n\r\n");
    services.emit("connection", socket);
  });
  await once(proxy.listen(0, "127.0.0.1"), "listening");

  return {
    env: { https_proxy: `http://127.0.0.1:${proxy.address().port}`, SSL_CERT_FILE: cert },
    /** The addresses asked for, in order. */
    requests,
    stop() {
      proxy.close();
      for (const tunnel of tunnels) tunnel.destroy();
      rmSync(folder, { recursive: true });
    },
  };
}
