#pragma once
// The data folder's durability. Natively a file the store committed is on the
// disk already. On the web the folder is Emscripten's in-memory file system
// mounted over IndexedDB (IDBFS), and a commit is durable only once the
// folder is copied back into IndexedDB: this starts that copy.
namespace sky {

/// Makes what was written to the data folder durable (natively nothing to do).
/// On the web it returns at once; copies asked for while one runs are joined
/// into one more after it.
void sync_data_folder();

}  // namespace sky
