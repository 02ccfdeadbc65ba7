# Shared compile settings and helpers for every target of the project.

# AddressSanitizer and UndefinedBehaviorSanitizer on every target: the test
# build uses them, so that a memory fault fails the test that caused it.
# Of the undefined-behaviour checks, the arithmetic and value ones: the
# pointer checks (null, alignment, object size, pointer overflow, vptr)
# instrument every access, add a third to the compile time, and mostly
# repeat what AddressSanitizer already stops on.
option(TAVELO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(TAVELO_UB_CHECKS
  signed-integer-overflow,shift,integer-divide-by-zero,float-cast-overflow,bool,enum,return,unreachable,vla-bound,bounds)
if(TAVELO_SANITIZE)
  add_compile_options(-fsanitize=address,${TAVELO_UB_CHECKS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Generated moc files of a target do not wait for the targets it links:
# none of them generates a header another one reads.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Unity builds: the files of a library compiled in batches, so that the
# headers are read once a batch instead of once a file.
option(TAVELO_UNITY "Compile each library in batches of files" ON)
set(TAVELO_UNITY_BATCH 16 CACHE STRING "Files in one unity batch")

# The build type of the test command: little optimisation, no debug
# information (the sanitizers report file and line from their own data).
set(CMAKE_CXX_FLAGS_TEST "-O1 -g0" CACHE STRING "Flags of the Test build type")
set(CMAKE_C_FLAGS_TEST "-O1 -g0" CACHE STRING "Flags of the Test build type")
set(CMAKE_EXE_LINKER_FLAGS_TEST "" CACHE STRING "")
set(CMAKE_SHARED_LINKER_FLAGS_TEST "" CACHE STRING "")
set(CMAKE_MODULE_LINKER_FLAGS_TEST "" CACHE STRING "")
set(CMAKE_STATIC_LINKER_FLAGS_TEST "" CACHE STRING "")

# A faster linker when Debian has one.
find_program(TAVELO_MOLD mold)
find_program(TAVELO_LLD ld.lld)
if(TAVELO_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(TAVELO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_library(tavelo_warnings INTERFACE)
target_compile_options(tavelo_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)

# Every Qt module the application uses, linked by its lowest layer, so that
# all layers compile with the same definitions and can share precompiled
# headers.
set(TAVELO_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Svg Qt6::PrintSupport Qt6::Pdf Qt6::Concurrent
    QCoro6::Core QCoro6::Network)

# Precompiled header sets, each built once in a holder library and reused.
set(TAVELO_PCH_core
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QVariantMap> <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QJsonObject>
  <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonValue> <QtCore/QList> <QtCore/QHash>
  <QtCore/QDebug> <QCoroTask>
  <memory> <optional> <functional> <string> <vector> <map> <chrono>)
set(TAVELO_PCH_full ${TAVELO_PCH_core}
  <QtCore/QTimer> <QtCore/QPointer> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkAccessManager>
  <QCoroNetworkReply> <QtGui/QPainter> <QtGui/QColor> <QtWidgets/QWidget> <QtWidgets/QLabel>
  <QtWidgets/QVBoxLayout> <QtWidgets/QHBoxLayout> <QtWidgets/QPushButton>)

set(TAVELO_PCH_DIR ${CMAKE_BINARY_DIR}/pch)
file(WRITE ${TAVELO_PCH_DIR}/empty.cpp "// holder of a precompiled header\n")
foreach(set core full)
  add_library(tavelo_pch_${set} STATIC ${TAVELO_PCH_DIR}/empty.cpp)
  target_link_libraries(tavelo_pch_${set} PUBLIC tavelo_engine ${TAVELO_QT_LIBS})
  target_include_directories(tavelo_pch_${set} PUBLIC ${PROJECT_SOURCE_DIR})
  target_precompile_headers(tavelo_pch_${set} PRIVATE ${TAVELO_PCH_${set}})
endforeach()

# Unity batches and the shared precompiled header of one target.
function(tavelo_fast_build target pch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${TAVELO_UNITY}
    UNITY_BUILD_BATCH_SIZE ${TAVELO_UNITY_BATCH})
  if(pch)
    target_precompile_headers(${target} REUSE_FROM tavelo_pch_${pch})
  endif()
endfunction()

# Targets outside the layered libraries (engine, host): their own header set.
function(tavelo_use_pch target)
  target_precompile_headers(${target} PRIVATE ${TAVELO_PCH_core})
endfunction()
