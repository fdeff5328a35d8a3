set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(VEXLO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()

# The language level, include root and warnings that every target of ours shares.
function(vexlo_configure target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor $<$<BOOL:${VEXLO_WERROR}>:-Werror>)
endfunction()

# vexlo_add_library(<target> <source>...)
function(vexlo_add_library target)
    add_library(${target} STATIC ${ARGN})
    vexlo_configure(${target})
endfunction()

# vexlo_add_qt_library(<target> <source>...): the same, with moc, uic and rcc run as needed.
function(vexlo_add_qt_library target)
    vexlo_add_library(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    target_link_libraries(${target} PUBLIC Qt6::Core)
endfunction()
