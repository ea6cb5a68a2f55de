// Starts the third-party server's library with the settings of a JSON file
// (its path the first argument): the server's own start script ignores most
// of them. Console commands come from stdin. "peers" names the folder the
// packages were installed in; "exitFile" gets the exit code.
const fs = require('fs')
const path = require('path')
const settings = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))
const load = require('module').createRequire(path.join(settings.peers, 'node_modules', 'x.js'))
if (settings.colors) load('colors').enable() // as on a terminal
if (settings.exitFile) process.on('exit', (code) => fs.writeFileSync(settings.exitFile, String(code)))
const defaults = load('flying-squid/config/default-settings.json')
load('flying-squid').createMCServer({ ...defaults, logging: false, worldFolder: undefined, 'view-distance': 2, generation: { name: 'superflat', options: {} }, ...settings })
