# winhost_add_resources(<target> <file.rc> <file.def>) attaches a program's resource script
# and module definition to a target. (Filled in by the resources area.)
function(winhost_add_resources target rc def)
  message(FATAL_ERROR "winhost_add_resources is not built yet")
endfunction()
