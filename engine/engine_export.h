/*
 * Defines the macro that makes engine symbols visible across the shared-library boundary.
 */
#pragma once

#if defined(_WIN32)
#  if defined(TAVELO_ENGINE_BUILD)
#    define TAVELO_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define TAVELO_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define TAVELO_ENGINE_EXPORT __attribute__((visibility("default")))
#endif
