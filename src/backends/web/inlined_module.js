// The WebAssembly is inlined in the page, so the module has nothing to fetch. Without a fetch of
// its own it decodes its data: URL directly, rather than trying a fetch that the page's
// Content-Security-Policy (which allows no request at all) refuses.
var fetch;
