// One player for the end-to-end tests: joins 127.0.0.1:PORT as NAME in
// offline mode and reports on stdout, a line each: "SPAWNED", "CHAT <text>",
// "KICKED <reason>", "ENDED". Each line of stdin is said in the chat.
// Usage: node bot.js PEERS_DIR PORT NAME
const path = require('path')
const [peers, port, username] = process.argv.slice(2)
const load = require('module').createRequire(path.join(peers, 'node_modules', 'x.js'))
const bot = load('mineflayer').createBot({ host: '127.0.0.1', port: Number(port), username, auth: 'offline' })
const say = (line) => process.stdout.write(line.replace(/\r?\n/g, ' ') + '\n')
// A reason is chat JSON or, on newer versions, NBT: as plain text either way.
const plain = (reason) => {
  try { return load('prismarine-chat')(bot.registry).fromNotch(reason).toString() } catch (err) { return JSON.stringify(reason) }
}
bot.once('spawn', () => say('SPAWNED'))
bot.on('messagestr', (text) => say('CHAT ' + text))
bot.on('kicked', (reason) => say('KICKED ' + plain(reason)))
bot.on('error', (err) => say('ERROR ' + err.message))
bot.on('end', () => { say('ENDED'); process.exit(0) })
require('readline').createInterface({ input: process.stdin }).on('line', (line) => bot.chat(line))
