# What the Windows resource script selvora.rc reads. The build does not see
# the files a resource script names, so a directory that compiles it
# includes this file, and a changed picture, icon or manifest rebuilds it.
file(GLOB selvora_resource_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/artwork/*.png)
list(APPEND selvora_resource_files
  ${CMAKE_CURRENT_LIST_DIR}/artwork.rc ${SELVORA_GENERATED_DIR}/selvora.manifest
  ${CMAKE_CURRENT_LIST_DIR}/selvora.ico ${SELVORA_GENERATED_DIR}/product.h)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/selvora.rc PROPERTIES OBJECT_DEPENDS "${selvora_resource_files}")
