// Runs the browser build under node, like the native program: node cannonclimb-node.js ARGS...
// Relative paths on the command line are taken from the current directory.
const path = require('path');
globalThis.ccHostCwd = process.cwd();
process.chdir(__dirname);  // the game's loader finds its data package beside it
require(path.join(__dirname, 'cannonclimb.js'));
