/* Selvora's identity as Windows shows it, kept in one place: the version
   resource (selvora.rc) and the Windows installer (scripts/package-windows.sh
   reads these lines and hands them to packaging/windows/selvora.wxs) both take
   the product name, publisher and version from here. Plain #defines, one per
   line, so that the resource compiler's preprocessor and the packaging script
   both read them. The Linux package's version is project(VERSION) in
   CMakeLists.txt; the installer leg checks that the two agree. */
#pragma once

#define SELVORA_PRODUCT_NAME "Selvora"
#define SELVORA_PUBLISHER "Das Selvora-Team"
#define SELVORA_VERSION_MAJOR 1
#define SELVORA_VERSION_MINOR 0

/* "1.0", from the two numbers above. */
#define SELVORA_STRINGIZE_(x) #x
#define SELVORA_STRINGIZE(x) SELVORA_STRINGIZE_(x)
#define SELVORA_VERSION_TEXT SELVORA_STRINGIZE(SELVORA_VERSION_MAJOR.SELVORA_VERSION_MINOR)
