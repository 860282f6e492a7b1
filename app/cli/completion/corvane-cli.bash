# bash completion for corvane-cli: its commands, their options and the names of the
# references, which corvane-cli lists from the store that the line names with --store (or
# the user's own). Needs no helpers of the bash-completion package.

# The word under the cursor as the shell will read it: without backslashes and quotes.
_corvane_cli_unquoted() {
  local word=$1
  word=${word#[\"\']}
  word=${word%[\"\']}
  printf '%s' "$word" | sed 's/\\\(.\)/\1/g'
}

# COMPREPLY: the lines of standard input that begin with $1, each quoted for the line.
_corvane_cli_reply_lines() {
  local prefix=$1 line
  COMPREPLY=()
  while IFS= read -r line; do
    [[ -n $line && $line == "$prefix"* ]] && COMPREPLY+=("$(printf '%q' "$line")")
  done
}

_corvane_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local program=${COMP_WORDS[0]}
  local commands="list show set copy remove export import check register help"
  local -a store=()
  local command="" i
  # The program's own options, then the command.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --store)
        # bash splits --store=FILE into three words.
        [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
        local path=${COMP_WORDS[i + 1]}
        [[ $path == "~/"* ]] && path=$HOME/${path#"~/"}
        store=(--store "$(_corvane_cli_unquoted "$path")")
        ((i++))
        ;;
      -*) ;;
      *)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done

  if [[ -z $command ]]; then
    if [[ $prev == --store ]]; then
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
    elif [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--store --help --version --" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return 0
  fi

  # A value of the option before the cursor.
  case $prev in
    --path | -o | --output)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return 0
      ;;
    --field)
      COMPREPLY=($(compgen -W "$(seq 1 20)" -- "$cur"))
      return 0
      ;;
    --format)
      COMPREPLY=($(compgen -W "last-first first-last" -- "$cur"))
      return 0
      ;;
    --logic)
      COMPREPLY=($(compgen -W "EQ LT GT NE IN BT EM AM Contains Between" -- "$cur"))
      return 0
      ;;
    --search-field | --value | --value2)
      return 0
      ;;
  esac

  local options="--help"
  case $command in
    list | show | check) options+=" --json" ;;
    set) options+=" --path --field --format --search-field --logic --value --value2 --omit-blank --yes" ;;
    remove) options+=" --yes" ;;
    export) options+=" -o --output" ;;
    import) options+=" --dry-run" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options --" -- "$cur"))
    return 0
  fi

  # Which argument of the command the cursor is at, options and their values left out.
  local position=0 ended=""
  for ((i = i + 1; i < COMP_CWORD; i++)); do
    local word=${COMP_WORDS[i]}
    if [[ -n $ended || $word != -* || $word == - ]]; then
      ((position += 1))
    elif [[ $word == -- ]]; then
      ended=1
    else
      case $word in
        --path | --field | --format | --search-field | --logic | --value | --value2 | -o | --output)
          ((i += 1))
          ;;
      esac
    fi
  done

  local wanted=""
  case $command:$position in
    show:0 | set:0 | copy:0 | remove:0 | check:0 | export:*) wanted=references ;;
    import:0) wanted=files ;;
    help:0) wanted=commands ;;
  esac
  case $wanted in
    references)
      _corvane_cli_reply_lines "$(_corvane_cli_unquoted "$cur")" \
        < <("$program" "${store[@]}" list 2>/dev/null)
      ;;
    files)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      ;;
    commands)
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
      ;;
  esac
  return 0
}

complete -F _corvane_cli corvane-cli
