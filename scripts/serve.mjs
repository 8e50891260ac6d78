// Serves ui/dist on loopback, for trying the page in any browser:
//   npm run serve [-- port]
import { startStaticServer } from '../tests/lib/static-server.mjs';

const port = Number(process.argv[2] ?? 8080);
const server = await startStaticServer(new URL('../ui/dist/', import.meta.url).pathname, port);
console.log(`晴川历: ${server.url}index.html`);
