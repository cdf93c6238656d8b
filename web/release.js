// Lets the memory of a typed array's bytes go now, not at the next collection; the array and its
// buffer are empty after. transfer(0) frees only a buffer the script made itself: one the browser
// made (read from a Blob, or come in a message) keeps its memory until a collection, and hides it
// from the collector's count meanwhile. A buffer handed to a port that nobody holds is let go at
// once, however it was made.
let sink = null;

export function release(bytes) {
  if (typeof MessageChannel === 'undefined') return; // the collection takes it
  if (!sink) {
    const c = new MessageChannel();
    c.port2.close();
    sink = c.port1;
  }
  sink.postMessage(null, [bytes.buffer]);
}
