// winhost's shared library is built with hidden symbols: it exports what its export list
// (platform/exported_symbols.txt) names, declared with default visibility. The installed
// headers declare what programs bind. WINHOST_TREE_CALL marks one of winhost's own calls
// that its test library and the tests of this tree make; the library exports those under
// a symbol version of their own, WINHOST_PRIVATE, and no installed header declares them.
#pragma once

#define WINHOST_TREE_CALL [[gnu::visibility("default")]]
