# bash completion for eqptool: its commands, their options, and equipment or
# CSV files where each command takes them.

# _eqptool_files PATTERN: the files matching PATTERN, and folders to go into.
_eqptool_files() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -X "!$1" -- "$cur") $(compgen -d -- "$cur"))
}

_eqptool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local eqp='*.[Ee][Qq][Pp]' csv='*.[Cc][Ss][Vv]'
  local command="" positional=0 i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $command ]]; then
      [[ $word == -* ]] || command=$word
      continue
    fi
    case $word in
      -o) ((i++)) ;;  # the option's value is no file argument
      -*) ;;
      *) ((positional++)) ;;
    esac
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "export import diff --help" -- "$cur"))
    return
  fi
  if [[ $prev == -o && $command == export ]]; then
    _eqptool_files "$csv"
    return
  fi
  local options
  case $command in
    export) options="-o --help" ;;
    import) options="--dry-run --help" ;;
    diff) options="--help" ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  case $command:$positional in
    export:0 | import:0 | diff:0 | diff:1) _eqptool_files "$eqp" ;;
    import:1) _eqptool_files "$csv" ;;
  esac
}
complete -F _eqptool eqptool
