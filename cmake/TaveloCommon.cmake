# Shared compile settings and helpers for every target of the project.

# AddressSanitizer and UndefinedBehaviorSanitizer on every target: the test
# build uses them, so that a memory fault fails the test that caused it.
option(TAVELO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TAVELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(tavelo_warnings INTERFACE)
target_compile_options(tavelo_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)

# One precompiled header of the Qt headers nearly every file includes.
set(TAVELO_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QVariantMap> <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QJsonObject>
  <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonValue> <QtCore/QTimer>
  <QtCore/QPointer> <QtCore/QDebug> <QtWidgets/QWidget> <QtWidgets/QLabel>
  <QtWidgets/QVBoxLayout> <QtGui/QPainter>
  <memory> <optional> <functional> <string> <vector> <map>)

function(tavelo_use_pch target)
  target_precompile_headers(${target} PRIVATE ${TAVELO_PCH_HEADERS})
endfunction()
