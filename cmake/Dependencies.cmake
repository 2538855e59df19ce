# Every outside library the client uses, as imported targets named qm::<name>.
# All of them come from Debian packages installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(QM_SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Lua from its static archive: the interface calls the Lua API many times a frame, and a shared
# library sends each of those calls (and the interpreter's own calls between its modules)
# through the PLT. Every target links this one copy.
pkg_check_modules(QM_LUA REQUIRED lua5.1-c++)
find_library(QM_LUA_STATIC_LIB liblua5.1-c++.a HINTS ${QM_LUA_LIBRARY_DIRS} REQUIRED NO_CACHE)
add_library(qm_lua_static STATIC IMPORTED)
set_target_properties(qm_lua_static PROPERTIES
  IMPORTED_LOCATION ${QM_LUA_STATIC_LIB}
  INTERFACE_INCLUDE_DIRECTORIES "${QM_LUA_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "m;${CMAKE_DL_LIBS}")
pkg_check_modules(QM_TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(QM_CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(QM_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(QM_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(QM_GL REQUIRED IMPORTED_TARGET opengl)
pkg_check_modules(QM_JXR REQUIRED IMPORTED_TARGET libjxr)
pkg_check_modules(QM_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(QM_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(QM_MOJOSHADER REQUIRED IMPORTED_TARGET mojoshader)
# The interface's default fonts and the text tests' fonts: fonts-dejavu-core.
find_path(QM_DEJAVU_FONT_DIR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH)

# The HLSL front end (glslang, with its SPIR-V back end and optimiser) and SPIRV-Cross's GLSL
# writer: static libraries from glslang-dev and libspirv-cross-c-shared-dev.
find_library(QM_GLSLANG_LIB glslang REQUIRED)
find_library(QM_GLSLANG_MI_LIB MachineIndependent REQUIRED)
find_library(QM_GLSLANG_OSD_LIB OSDependent REQUIRED)
find_library(QM_GLSLANG_HLSL_LIB HLSL REQUIRED)
find_library(QM_GLSLANG_OGL_LIB OGLCompiler REQUIRED)
find_library(QM_GLSLANG_CODEGEN_LIB GenericCodeGen REQUIRED)
find_library(QM_GLSLANG_SPIRV_LIB SPIRV REQUIRED)
find_library(QM_GLSLANG_LIMITS_LIB glslang-default-resource-limits REQUIRED)
pkg_check_modules(QM_SPIRV_TOOLS REQUIRED IMPORTED_TARGET SPIRV-Tools)
find_library(QM_SPIRV_CROSS_GLSL_LIB spirv-cross-glsl REQUIRED)
find_library(QM_SPIRV_CROSS_CORE_LIB spirv-cross-core REQUIRED)
add_library(qm_shader_translation INTERFACE)
target_compile_definitions(qm_shader_translation INTERFACE ENABLE_HLSL=1)
target_link_libraries(qm_shader_translation INTERFACE
  ${QM_GLSLANG_SPIRV_LIB} ${QM_GLSLANG_LIB} ${QM_GLSLANG_HLSL_LIB} ${QM_GLSLANG_MI_LIB}
  ${QM_GLSLANG_OGL_LIB} ${QM_GLSLANG_OSD_LIB} ${QM_GLSLANG_CODEGEN_LIB} ${QM_GLSLANG_LIMITS_LIB}
  PkgConfig::QM_SPIRV_TOOLS
  ${QM_SPIRV_CROSS_GLSL_LIB} ${QM_SPIRV_CROSS_CORE_LIB} Threads::Threads)

add_library(qm::sdl2 ALIAS PkgConfig::QM_SDL2)
add_library(qm::lua ALIAS qm_lua_static)
add_library(qm::tinyxml ALIAS PkgConfig::QM_TINYXML)
add_library(qm::cryptopp ALIAS PkgConfig::QM_CRYPTOPP)
add_library(qm::freetype ALIAS PkgConfig::QM_FREETYPE)
add_library(qm::sndfile ALIAS PkgConfig::QM_SNDFILE)
add_library(qm::gl ALIAS PkgConfig::QM_GL)
add_library(qm::jxr ALIAS PkgConfig::QM_JXR)
add_library(qm::zlib ALIAS ZLIB::ZLIB)
add_library(qm::png ALIAS PkgConfig::QM_PNG)
add_library(qm::jpeg ALIAS PkgConfig::QM_JPEG)
add_library(qm::mojoshader ALIAS PkgConfig::QM_MOJOSHADER)
add_library(qm::shader_translation ALIAS qm_shader_translation)
