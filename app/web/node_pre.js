// Node 20's own fetch would make the loader fetch the wasm by URL; under node it reads the
// file instead.
var fetch = undefined;
