# Debian packages (scripts/install-deps installs them). STACK.md records how
# each one is found on Debian 12.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
# Desktop front end: window, GL, Dear ImGui (with its SDL2 and OpenGL3 back
# ends inside libimgui.a), stb image read/write.
find_package(SDL2 CONFIG REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# glTF 2.0 model loading; Debian builds tinygltf as a shared library.
find_package(TinyGLTF REQUIRED)
if(CITYBUS_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(CITYBUS_BENCH)
  find_package(benchmark REQUIRED)
endif()
