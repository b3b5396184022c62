// The node runner reads its WebAssembly module from the disk beside it. Node 18 and later
// have a global fetch, which the loader would take for a browser's and hand a file path;
// without it the loader reads the file through node's own fs.
if (typeof process == "object" && process.versions && process.versions.node) delete globalThis.fetch;
