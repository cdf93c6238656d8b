# In a WebAssembly build, vcompile, vcheck and vdump are each a module that the page's worker
# starts once and runs as often as it needs (callMain), on files in memory (MEMFS). The wasm is
# inlined in the module's script, since a page opened from file:// may load nothing else.
foreach(program vcompile vcheck vdump)
  target_link_options(${program} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=${program} -sINVOKE_RUN=0 -sSINGLE_FILE=1
    -sEXPORTED_RUNTIME_METHODS=callMain,FS -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=worker)
endforeach()
