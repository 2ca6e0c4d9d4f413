# Everything third-party comes from Debian (scripts/packages.txt) or from npm (package.json).

find_package(Threads REQUIRED)
find_package(Boost REQUIRED)
find_package(CURL REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 3.40 REQUIRED)
find_package(ZLIB REQUIRED)

# Each of these is linked as PkgConfig::<name>.
find_package(PkgConfig REQUIRED)
foreach(package cpp-httplib fontconfig libarchive libbrotlidec librsvg-2.0 libsecret-1 libtiff-4 libzip libzstd pangocairo pangofc re2
    webkit2gtk-4.1)
  pkg_check_modules(${package} REQUIRED QUIET IMPORTED_TARGET ${package})
endforeach()

set(ORVANTA_NODE_MODULES "${PROJECT_SOURCE_DIR}/node_modules")
