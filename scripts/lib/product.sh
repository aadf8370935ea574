# Selvora's identity (product name, publisher, version), read from
# CMakeLists.txt, the one place it is kept (the build makes the version
# resource's product.h and the copyright notice from the same lines); source
# it from the repository's root.

# product_define NAME: the value of the line set(NAME "value") in CMakeLists.txt
# (SELVORA_PRODUCT_NAME, SELVORA_PUBLISHER).
product_define() {
  sed -nE "s/^set\($1 \"([^\"]*)\"\)\$/\\1/p" CMakeLists.txt
}

# product_version: MAJOR.MINOR, project()'s version ("1.0").
product_version() {
  sed -nE 's/^project\(Selvora VERSION ([0-9]+\.[0-9]+) .*/\1/p' CMakeLists.txt
}
