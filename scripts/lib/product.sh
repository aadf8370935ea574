# Selvora's identity as Windows shows it (product name, publisher, version),
# read from resources/product.h, the one place it is kept; source it from the
# repository's root.

# product_define NAME: the value of "#define NAME value" in resources/product.h, quotes removed.
product_define() {
  sed -nE "s/^#define $1 \"?([^\"]*)\"?\$/\\1/p" resources/product.h
}

# product_version: MAJOR.MINOR, as the version resource shows it ("1.0").
product_version() {
  echo "$(product_define SELVORA_VERSION_MAJOR).$(product_define SELVORA_VERSION_MINOR)"
}
